/*
 * Mends a UTF-8 stream before a strict parser sees it. mend copies in one step the runs of bytes
 * that the current context's table marks plain. It hands every other byte to special, which checks
 * UTF-8 sequences and control bytes, tracks whether the text is markup, a comment, a CDATA section
 * or a processing instruction, and passes an "&" in markup to reference. context_ and carry_
 * outlive a call: when special or reference returns 0 because a construct may go on in the next
 * piece, the tail from there waits in carry_ before that piece, so pieces must come in order.
 */
#include "XmlMender.h"

#include "TexteAdmis.h"

#include <array>
#include <cstdint>

namespace sotrix {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// This bounds the scan of a named reference, so at most this many name bytes ever wait in carry_
// for a cut name.
constexpr std::size_t kLongestName = 64;                   // of a named reference

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix) {
    return s.substr(at, prefix.size()) == prefix;
}

// Whether data[at...] could still become prefix once more text comes.
bool cutPrefixOf(std::string_view data, std::size_t at, std::string_view prefix) {
    const std::string_view rest = data.substr(at);
    // For example, with data "ab<!-", at 2 and prefix "<!--", the rest "<!-" is shorter and
    // matches, so the result is true; a whole "<!--" gives false, being left to startsWith.
    return rest.size() < prefix.size() && prefix.substr(0, rest.size()) == rest;
}

// Bytes copied as they are in each context: ASCII that is neither a control character
// nor the start of something to look at.
using Table = std::array<bool, 256>;

constexpr Table plainBytes(std::string_view lookedAt) {
    Table t{};
    // Only ASCII that caractereAdmis accepts can be plain; bytes from 0x80 up stay false, so
    // special checks each UTF-8 sequence.
    for (int b = 0; b < 0x80; ++b) t[std::size_t(b)] = caractereAdmis(char32_t(b));
    for (char c : lookedAt) t[static_cast<unsigned char>(c)] = false;
    return t;
}

// In markup, "<" and "&" need a look; in the other contexts only the first byte of the closer
// does, so "<" and "&" there are copied as they are.
constexpr Table kPlainMarkup = plainBytes("<&");
constexpr Table kPlainComment = plainBytes("-");
constexpr Table kPlainCData = plainBytes("]");
constexpr Table kPlainInstruction = plainBytes("?");

// The length of the UTF-8 sequence at data[i] and its code point: 0 when the sequence is
// invalid, or -1 when the text ends inside it.
int utf8Sequence(std::string_view data, std::size_t i, std::uint32_t& code) {
    const auto b0 = static_cast<unsigned char>(data[i]);
    int length;
    std::uint32_t min;
    // Lead bytes 0xC0, 0xC1 and 0xF5 up fail at once; min still catches overlong longer forms,
    // e.g. E0 80 80 decodes to 0, below 0x800.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, code = b0 & 0x07;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        // The cut is reported only when every byte so far continued the sequence: "E2 41" gives 0,
        // while "E2 82" at the end gives -1.
        if (i + std::size_t(k) >= data.size()) return -1;
        const auto b = static_cast<unsigned char>(data[i + std::size_t(k)]);
        if ((b & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // Surrogate code points are no characters in UTF-8, so they count as invalid like overlong
    // forms.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool nameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as name bytes, so a name with non-ASCII letters is scanned whole
    // before being rejected.
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == ':' ||
           b == '.' || b == '-' || b >= 0x80;
}

// cut is set when data ends inside the start of an opener, so the caller waits instead of copying
// a lone "<".
std::string_view opener(std::string_view data, std::size_t i, bool& cut) {
    for (std::string_view o : {std::string_view("<!--"), std::string_view("<![CDATA["), std::string_view("<?")}) {
        if (startsWith(data, i, o)) return o;
        if (cutPrefixOf(data, i, o)) cut = true;
    }
    return {};
}

}  // namespace

void XmlMender::mend(std::string_view in, bool last, std::string& out) {
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_;
        joined.append(in);
        in = joined;
        carry_.clear();
    }
    out.reserve(out.size() + in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        // The table is chosen anew on each round because special may have switched context_.
        const Table& plain = context_ == Context::Markup    ? kPlainMarkup
                             : context_ == Context::Comment ? kPlainComment
                             : context_ == Context::CData   ? kPlainCData
                                                            : kPlainInstruction;
        std::size_t j = i;
        for (;;) {
            while (j < in.size() && plain[static_cast<unsigned char>(in[j])]) ++j;
            // A tag ("<" then neither "!" nor "?") is plain too.
            if (context_ != Context::Markup || j + 1 >= in.size() || in[j] != '<' || in[j + 1] == '!' ||
                in[j + 1] == '?')
                break;
            // A "<" followed by anything but "!" or "?" is copied with the run; a "<" that is the
            // last byte of in goes to special, which may wait for what follows.
            ++j;
        }
        out.append(in.substr(i, j - i));
        i = j;
        if (i == in.size()) break;
        const std::size_t taken = special(in, i, last, out);
        // Nothing taken means the construct may go on in the next piece, so all of in from i waits
        // in carry_ and none of it is written yet.
        if (taken == 0) {
            carry_.assign(in.substr(i));
            return;
        }
        i += taken;
    }
}

std::size_t XmlMender::special(std::string_view data, std::size_t i, bool last, std::string& out) {
    const char c = data[i];
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
        std::uint32_t code = 0;
        const int length = utf8Sequence(data, i, code);
        // A cut sequence waits unless the text ends here; then it becomes one U+FFFD.
        if (length < 0 && !last) return 0;
        if (length <= 0 || !caractereAdmis(code)) {
            out.append(kReplacement);
            // An invalid lead or continuation byte replaces one byte only, so "C3 28" gives U+FFFD
            // then "("; a valid sequence that caractereAdmis refuses is replaced as a whole.
            return length > 0 ? std::size_t(length) : 1;
        }
        out.append(data.substr(i, std::size_t(length)));
        return std::size_t(length);
    }
    if (!caractereAdmis(b)) {
        out.append(kReplacement);
        return 1;
    }
    // A full closer returns to markup; bytes that only begin a cut closer wait, and any other "-",
    // "]" or "?" is copied alone.
    auto closes = [&](std::string_view closer) -> std::size_t {
        if (startsWith(data, i, closer)) {
            out.append(closer);
            context_ = Context::Markup;
            return closer.size();
        }
        if (cutPrefixOf(data, i, closer) && !last) return 0;
        out.push_back(c);
        return 1;
    };
    switch (context_) {
    case Context::Comment:
        return closes("-->");
    case Context::CData:
        return closes("]]>");
    case Context::Instruction:
        return closes("?>");
    case Context::Markup:
        break;
    }
    if (c == '&') return reference(data, i, last, out);
    bool cut = false;
    const std::string_view o = opener(data, i, cut);
    // An opener cut at the end of a piece, such as "<!", waits so that the change of context is
    // not missed.
    if (o.empty() && cut && !last) return 0;
    if (o == "<!--")
        context_ = Context::Comment;
    else if (o == "<?")
        context_ = Context::Instruction;
    else if (!o.empty())
        context_ = Context::CData;
    // With no opener, the byte is a "<" that starts none, as in "<!DOCTYPE", and is copied as it
    // is.
    const std::string_view taken = o.empty() ? data.substr(i, 1) : o;
    out.append(taken);
    return taken.size();
}

std::size_t XmlMender::reference(std::string_view data, std::size_t i, bool last, std::string& out) {
    std::size_t j = i + 1;
    if (j < data.size() && data[j] == '#') {
        ++j;
        const bool hex = j < data.size() && data[j] == 'x';
        if (hex) ++j;
        const std::size_t digits = j;
        std::uint32_t code = 0;
        bool tooLarge = false;
        // At most nine digits are read; tooLarge stays set once any digit takes code past
        // 0x10FFFF, and a tenth digit stops the loop on a byte that is no ";", so the "&" is
        // escaped.
        for (; j < data.size() && j - digits <= 8; ++j) {
            const char d = data[j];
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                break;
            code = code * (hex ? 16 : 10) + std::uint32_t(v);
            if (code > 0x10FFFF) tooLarge = true;
        }
        if (j == data.size() && !last) return 0;
        // For example, "&#x41;" is copied unchanged, while "&#x110000;" becomes U+FFFD.
        if (j > digits && j < data.size() && data[j] == ';') {
            if (!tooLarge && caractereAdmis(code))
                out.append(data.substr(i, j + 1 - i));
            else
                out.append(kReplacement);
            return j + 1 - i;
        }
    } else {
        while (j < data.size() && j - i <= kLongestName && nameByte(data[j])) ++j;
        if (j == data.size() && !last) return 0;
        if (j > i + 1 && j < data.size() && data[j] == ';') {
            const std::string_view name = data.substr(i + 1, j - i - 1);
            // Any other name falls through: "&nbsp;" reaches the parser as "&amp;nbsp;".
            for (std::string_view predefined : {"amp", "lt", "gt", "quot", "apos"}) {
                if (name == predefined) {
                    out.append(data.substr(i, j + 1 - i));
                    return j + 1 - i;
                }
            }
        }
    }
    out.append("&amp;");  // the "&" stands for itself; what follows is read as usual
    return 1;
}

}  // namespace sotrix
