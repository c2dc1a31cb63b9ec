// Code pages: text in a legacy character set (CP1252, ISO-8859-1, CP437, ...) converted to
// UTF-8 and back through glibc's iconv, with the code page named as iconv names it. A
// record's strings hold bytes in whatever code page the program that wrote them used;
// the tool, the SQL functions and the packages show them as UTF-8.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallow::text {

// A name that iconv does not know.
class UnknownCodePage : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Bytes that the code page holds no character for, or a character it cannot hold: what()
// names the code page and the byte offset (from 0) in the text being converted.
class CodePageError : public std::runtime_error {
public:
    CodePageError(const std::string &what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

// A code page, opened once for both directions. Converting keeps iconv's state, so one
// CodePage serves one thread at a time; it may be moved, not copied.
class CodePage {
public:
    // The code page `name` ("CP1252", "ISO-8859-1", "UTF-8", ...); UnknownCodePage when
    // iconv has no conversion between it and UTF-8.
    explicit CodePage(std::string_view name);
    CodePage(CodePage &&other) noexcept;
    CodePage &operator=(CodePage &&other) noexcept;
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;
    ~CodePage();

    // The name as given.
    const std::string &name() const noexcept { return name_; }

    // `bytes` in the code page as UTF-8. CodePageError at the first byte that stands for
    // no character (a byte the code page leaves undefined, a sequence cut short).
    std::string to_utf8(std::string_view bytes) const;
    // UTF-8 `text` in the code page. CodePageError at the first character the code page
    // cannot hold, or at the first byte that is not valid UTF-8.
    std::string from_utf8(std::string_view text) const;

private:
    std::string name_;
    void *to_utf8_;    // iconv_t from the code page to UTF-8
    void *from_utf8_;  // iconv_t from UTF-8 to the code page
};

}  // namespace tallow::text
