/* Zarn: symbol visibility and C linkage for the public headers. */
#ifndef ZARN_EXPORT_H
#define ZARN_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define ZARN_API __attribute__((visibility("default")))
#define ZARN_NORETURN __attribute__((noreturn))
#define ZARN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ZARN_API
#define ZARN_NORETURN
#define ZARN_PRINTF(f, a)
#endif

#ifdef __cplusplus
#define ZARN_BEGIN_DECLS extern "C" {
#define ZARN_END_DECLS }
#else
#define ZARN_BEGIN_DECLS
#define ZARN_END_DECLS
#endif

#endif
