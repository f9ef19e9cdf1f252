#pragma once

// The small rules of JSON text shared by the readers that scan it byte by byte.
namespace JsonSyntax {

// The four whitespace bytes JSON allows between tokens.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the well-formed UTF-8 sequence that starts with the byte at `p` (0x80 or above):
// no overlong forms, no surrogates, nothing above U+10FFFF. 0 when it is not one.
inline int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const auto continuation = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (c == 0xE0)
        return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    if (c == 0xED)
        return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF)
        return continuation(1) && continuation(2) ? 3 : 0;
    if (c == 0xF0)
        return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    if (c == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    return 0;
}

// The byte a two-character escape stands for ("\n" -> newline), or 0 for any other than the eight
// the grammar names ("\u" included).
inline char unescaped(char escape)
{
    switch (escape) {
    case '"':
    case '\\':
    case '/':
        return escape;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

} // namespace JsonSyntax
