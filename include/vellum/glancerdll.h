/* GlancerDll.so: the keyboard hook procedure that recognises Glancer's two key chords.
 *
 * Glancer installs kbdProc as its system-wide keyboard hook and then calls
 * setHook(hookHandle, 17, 81). The hook calls kbdProc for every key press and release
 * in any application, one call at a time, with hook code 0, the key's virtual-key
 * code and flags in which bit 31 marks a release and bit 30 a key that was already
 * down (the keyboard's auto-repeat). Other hook codes are not key strokes and are
 * passed over.
 *
 * The chords:
 *  - Ctrl+C+C: C pressed twice while Ctrl is down, the second press at most 500 ms
 *    after the first; Ctrl may stay down or be released and pressed again between.
 *  - Ctrl+Ins+Ins: the same with Insert.
 *  - A press repeated by the keyboard is not a stroke. Any other key pressed between
 *    the two strokes, or C or Insert pressed without Ctrl, starts over. After a chord
 *    the next stroke is a first stroke again.
 *
 * When a chord is complete kbdProc signals the named event "MFGlancerCtrlCC" or
 * "MFGlancerCtrlInsIns" (see platform's named events; opened by name, made when
 * missing), which only Glancer resets. It signals at the second press, so the first
 * press, the application's own copy command, reached the application a whole stroke
 * earlier and the selection is on the clipboard before Glancer asks for it: the
 * server hands each client its keys in order, and the clipboard request comes after.
 *
 * kbdProc never holds a key back: every key, both strokes of a chord included, goes
 * on to its application, and the result is always 0. There is no next hook to chain
 * to on this platform.
 *
 * setHook keeps the hook handle and takes its second argument as the virtual-key
 * code of the key that has to be held (17, Ctrl); the third is accepted and unused.
 * Its result is 1. Until it is called the held key is Ctrl. */
#ifndef VELLUM_GLANCERDLL_H
#define VELLUM_GLANCERDLL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef long (*GlancerKbdProc)(int code, unsigned long virtualKey, long flags);
typedef int (*GlancerSetHook)(int hookHandle, int heldKey, int unused);

#define GLANCER_KEY_UP_FLAG (1L << 31)
#define GLANCER_KEY_WAS_DOWN_FLAG (1L << 30)

#ifdef __cplusplus
}
#endif

#endif
