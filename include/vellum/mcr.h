/* mcr.so: morphology, the dictionary form of a word.
 *
 * A morphology handle is made from a morphology dictionary file (zal.mcr), which
 * names the sources mcr.so reduces words with, one a line, tried in their order:
 *
 *   # a comment
 *   exceptions verb.exc   irregular forms, WordNet's layout: "form base [base...]"
 *   hunspell en_US        a Hunspell dictionary: en_US.aff and en_US.dic
 *
 * A relative name is looked for beside the morphology dictionary file first, then in
 * the usual system folders (exceptions: $WNSEARCHDIR, /usr/share/wordnet; Hunspell:
 * each folder of $DICPATH, /usr/share/hunspell, /usr/share/myspell). A source that
 * cannot be found or read is left out; other lines are ignored.
 *
 * Words are UTF-8. A word is reduced by the first source that knows it: an exception
 * list by its lower-case form, a Hunspell dictionary by its first stem. A Hunspell
 * dictionary is asked only about words in the letters of its TRY line (either letter
 * case; every word when it has none), and loaded at the first of them. */
#ifndef VELLUM_MCR_H
#define VELLUM_MCR_H

#ifdef __cplusplus
extern "C" {
#endif

/* A handle, or null when the file cannot be read or none of its sources is there.
 * Loading a Hunspell dictionary takes a tenth of a second or so, at its first word. */
typedef void* (*McrOpen)(const char* dictFile);

/* The dictionary form of word, or null when it is not a single word of at most 100
 * bytes of valid UTF-8, no source knows it, or it is its own dictionary form. An empty
 * word loads every source now (a program warming up) and gives null. The text
 * belongs to the handle and stays valid until the next mcr_normalize on the same
 * handle or mcr_close. A handle is used by one thread at a time. */
typedef const char* (*McrNormalize)(void* handle, const char* word);

/* Frees the handle; null is ignored. */
typedef void (*McrClose)(void* handle);

#ifdef __cplusplus
}
#endif

#endif
