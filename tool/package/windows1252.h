// Conversion between UTF-8 (the tool's command line, project files and
// output) and Windows-1252 (the single-byte text the installer holds).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The Windows-1252 bytes of a UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character Windows-1252 cannot represent.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// Why Utf8ToWindows1252 refuses `utf8`, as the end of a message about it:
// "is not valid UTF-8 (byte 0xFC at offset 2); ..." for bytes that are no
// UTF-8 (often Windows-1252 or Latin-1 text given where UTF-8 belongs), or
// "holds "Θ", which Windows-1252 cannot represent"; empty when it converts.
std::string Windows1252Problem(std::string_view utf8);

// The offset of the first byte that is not part of well-formed UTF-8, or
// nullopt when the text is valid UTF-8.
std::optional<size_t> InvalidUtf8At(std::string_view text);

// The UTF-8 form of Windows-1252 bytes. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of
// the same value, as Windows maps them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace veltrane
