#include "text/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

namespace tallow::text {
namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);  // what iconv_open gives on failure

iconv_t handle(void *p) noexcept { return static_cast<iconv_t>(p); }

void close(void *p) noexcept {
    if (handle(p) != kClosed) iconv_close(handle(p));
}

// Runs `cd` over all of `in`: the converted bytes, or CodePageError naming `what` and the
// offset of the first byte that iconv refuses. The output grows as iconv asks for room.
std::string convert(iconv_t cd, std::string_view in, const std::string &what) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial state
    std::string out(in.size() + 16, '\0');
    char *src = const_cast<char *>(in.data());
    std::size_t src_left = in.size(), done = 0;
    for (bool flushing = false;;) {
        char *dst = out.data() + done;
        std::size_t dst_left = out.size() - done;
        std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dst_left)
                                 : iconv(cd, &src, &src_left, &dst, &dst_left);
        done = out.size() - dst_left;
        if (r != static_cast<std::size_t>(-1)) {
            if (flushing) break;
            flushing = true;  // a stateful code page may end with a shift back
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ: no character here; EINVAL: a sequence cut short at the end
        throw CodePageError(what + " at byte offset " + std::to_string(in.size() - src_left),
                            in.size() - src_left);
    }
    out.resize(done);
    return out;
}

// True when a well-formed UTF-8 sequence begins at `at` (Unicode's table: no overlong
// form, no surrogate, nothing above U+10FFFF, nothing cut short).
bool utf8_sequence_at(std::string_view text, std::size_t at) noexcept {
    auto byte = [&](std::size_t k) { return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u; };
    unsigned lead = byte(0), low = 0x80, high = 0xBF;
    std::size_t len;
    if (lead < 0x80) return true;
    if (lead >= 0xC2 && lead <= 0xDF) len = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (byte(1) < low || byte(1) > high) return false;
    for (std::size_t k = 2; k < len; ++k)
        if ((byte(k) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

CodePage::CodePage(std::string_view name) : name_(name), to_utf8_(kClosed), from_utf8_(kClosed) {
    to_utf8_ = iconv_open("UTF-8", name_.c_str());
    if (handle(to_utf8_) != kClosed) from_utf8_ = iconv_open(name_.c_str(), "UTF-8");
    if (handle(to_utf8_) == kClosed || handle(from_utf8_) == kClosed) {
        close(to_utf8_);
        throw UnknownCodePage("no code page named '" + name_ + "' (iconv -l lists the names)");
    }
}

CodePage::CodePage(CodePage &&other) noexcept
    : name_(std::move(other.name_)), to_utf8_(std::exchange(other.to_utf8_, kClosed)),
      from_utf8_(std::exchange(other.from_utf8_, kClosed)) {}

CodePage &CodePage::operator=(CodePage &&other) noexcept {
    if (this != &other) {
        close(to_utf8_);
        close(from_utf8_);
        name_ = std::move(other.name_);
        to_utf8_ = std::exchange(other.to_utf8_, kClosed);
        from_utf8_ = std::exchange(other.from_utf8_, kClosed);
    }
    return *this;
}

CodePage::~CodePage() {
    close(to_utf8_);
    close(from_utf8_);
}

std::string CodePage::to_utf8(std::string_view bytes) const {
    return convert(handle(to_utf8_), bytes, "a byte that " + name_ + " holds no character for");
}

std::string CodePage::from_utf8(std::string_view text) const {
    try {
        return convert(handle(from_utf8_), text, "a character that " + name_ + " cannot hold");
    } catch (const CodePageError &e) {
        // iconv refuses bytes that are not UTF-8 as it refuses characters: say which
        if (utf8_sequence_at(text, e.offset())) throw;
        throw CodePageError("text that is not valid UTF-8 at byte offset " + std::to_string(e.offset()), e.offset());
    }
}

}  // namespace tallow::text
