// code_page.h — text in the Windows code page of the vendors' files of that
// era (Windows-1252) beside the UTF-8 the programs keep.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);
// Every byte read as Windows-1252, written as UTF-8; the five bytes that code
// page leaves unassigned become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);
// UTF-8 text as it stands; any other text read as Windows-1252.
std::string TextAsUtf8(std::string_view text);

}  // namespace platform
