// Preprocessor helpers for the declaration macros.
//
// VALDRA_PP_FOR_EACH(m, data, a, b, ...) expands to m(data, a) m(data, b) ...
// for up to 256 arguments (the usual C++20 __VA_OPT__ recursion by deferred
// re-scanning).
#pragma once

#define VALDRA_PP_CAT(a, b) VALDRA_PP_CAT_(a, b)
#define VALDRA_PP_CAT_(a, b) a##b

#define VALDRA_PP_STRIP(...) __VA_ARGS__

#define VALDRA_PP_PARENS ()
#define VALDRA_PP_EXPAND(...) VALDRA_PP_EXPAND4(VALDRA_PP_EXPAND4(VALDRA_PP_EXPAND4(VALDRA_PP_EXPAND4(__VA_ARGS__))))
#define VALDRA_PP_EXPAND4(...) VALDRA_PP_EXPAND3(VALDRA_PP_EXPAND3(VALDRA_PP_EXPAND3(VALDRA_PP_EXPAND3(__VA_ARGS__))))
#define VALDRA_PP_EXPAND3(...) VALDRA_PP_EXPAND2(VALDRA_PP_EXPAND2(VALDRA_PP_EXPAND2(VALDRA_PP_EXPAND2(__VA_ARGS__))))
#define VALDRA_PP_EXPAND2(...) VALDRA_PP_EXPAND1(VALDRA_PP_EXPAND1(VALDRA_PP_EXPAND1(VALDRA_PP_EXPAND1(__VA_ARGS__))))
#define VALDRA_PP_EXPAND1(...) __VA_ARGS__

#define VALDRA_PP_FOR_EACH(macro, data, ...) \
  __VA_OPT__(VALDRA_PP_EXPAND(VALDRA_PP_FOR_EACH_HELPER(macro, data, __VA_ARGS__)))
#define VALDRA_PP_FOR_EACH_HELPER(macro, data, first, ...) \
  macro(data, first) __VA_OPT__(VALDRA_PP_FOR_EACH_AGAIN VALDRA_PP_PARENS(macro, data, __VA_ARGS__))
#define VALDRA_PP_FOR_EACH_AGAIN() VALDRA_PP_FOR_EACH_HELPER
