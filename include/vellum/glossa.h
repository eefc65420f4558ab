/* The language service's exported functions (Glossa.so), as its callers bind them.
 *
 * Language data is an opaque pointer from getLangData, owned by the caller until it
 * hands it to freeLangData. Functions taking a byte use its low 8 bits; a null
 * language data pointer makes the byte functions act on ASCII letters only.
 * Texts returned by normalizeKey and normalizeStr are owned by the service and stay
 * valid until the next call of the same function.
 *
 * normalizeStr reduces a taken text, without its surrounding white space, to its
 * dictionary form through the morphology library mcr.so and its dictionary file
 * zal.mcr (see vellum/mcr.h), both looked for beside Glossa.so first, then mcr.so as
 * the programs find libraries and zal.mcr in the current folder. Null means no other
 * form: not a single word, unknown, already its dictionary form, no morphology, or a
 * form the code page cannot hold. Texts in and out are in the installation's code
 * page, UTF-8 until setCodePage names another (any name iconv knows, such as
 * "windows-1251"); setCodePage returns 1, or 0 for an unknown name, which changes
 * nothing. The first call of normalizeStr loads the morphology, which takes a few
 * tenths of a second; a program can call it with "" at start-up to have that done.
 * normalizeKey returns null: keys are looked up as they are. */
#ifndef VELLUM_GLOSSA_H
#define VELLUM_GLOSSA_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*GlossaIsEmptyStr)(const char* text); /* null or "" */
typedef int (*GlossaIsBlank)(const char* text);    /* only white space (or empty) */
typedef int (*GlossaIsEmpty)(int byte);            /* 0 or white space */
typedef void* (*GlossaGetLangData)(const char* file);
typedef void (*GlossaFreeLangData)(void* langData);
typedef int (*GlossaIsAlpha)(void* langData, int byte);
typedef int (*GlossaIsUpper)(void* langData, int byte);
typedef int (*GlossaIsLower)(void* langData, int byte);
typedef int (*GlossaToUpper)(void* langData, int byte);
typedef int (*GlossaInvertCase)(void* langData, int byte);
typedef char* (*GlossaToLowerStr)(void* langData, char* text); /* in place; returns text */
typedef char* (*GlossaToUpperStr)(void* langData, char* text); /* in place; returns text */
typedef int (*GlossaToLower)(void* langData, int byte);
typedef int (*GlossaIndexOf)(const char* text, int byte);          /* first position, or -1 */
typedef int (*GlossaCompareSymbols)(void* langData, int a, int b); /* <0, 0, >0 after folding */
typedef const char* (*GlossaNormalizeKey)(const char* text);
typedef const char* (*GlossaNormalizeStr)(const char* text); /* null: keep the text */
typedef int (*GlossaSetCodePage)(const char* name);

#ifdef __cplusplus
}
#endif

#endif
