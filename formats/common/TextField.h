#pragma once
// Copying texts into fixed-width fields without splitting a UTF-8 character.
#include <cstddef>

// The longest prefix of text[0, length) of at most maxBytes bytes that ends at
// a UTF-8 character boundary.
size_t Utf8PrefixLength(const char* text, size_t length, size_t maxBytes);

// Copies at most width - 1 bytes of source[0, length) (stopping at a zero
// byte) into dest, cut at a character boundary, and ends it with a zero byte.
void CopyTextField(char* dest, size_t width, const char* source, size_t length);
void CopyTextField(char* dest, size_t width, const char* source);

template <size_t N>
void CopyTextField(char (&dest)[N], const char* source) {
    CopyTextField(dest, N, source);
}

// Length of a zero-ended text kept in a fixed array, never reading past it.
size_t BoundedLength(const char* text, size_t width);

template <size_t N>
size_t BoundedLength(const char (&text)[N]) {
    return BoundedLength(text, N);
}
