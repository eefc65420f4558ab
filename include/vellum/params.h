/* The parameter functions every engine library with a module frame exports
 * (Keyscan.so, Reader.so).
 *
 * A parameter is a named byte value the caller sets; the library copies it. Pointers
 * returned by getStr and getParam stay valid until the next set of the same name or
 * the unloading of the library. A name never set reads as 0 or null. The set
 * functions return the result of the library's own handler for the name, or -1 when
 * it has none (also on failure). */
#ifndef VELLUM_PARAMS_H
#define VELLUM_PARAMS_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

bool isParam(const char* name);
int getInt(const char* name); /* the first four bytes, zero-padded, in machine order */
const char* getStr(const char* name);
const void* getParam(const char* name);
int setParam(const char* name, const void* bytes, int length);
int setInt(const char* name, int value);
int setStr(const char* name, const char* text);

#ifdef __cplusplus
}
#endif

#endif
