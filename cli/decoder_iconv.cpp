// Legacy encodings through the C library's converter, iconv(3): every name it
// knows, and no table of our own.
#include "cli/decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace textdice {

namespace {

const iconv_t NoConverter =
    reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr): iconv's own failure value
constexpr std::size_t ConversionFailed = static_cast<std::size_t>(-1);

class IconvDecoder final : public ByteLineDecoder {
public:
    explicit IconvDecoder(iconv_t converter) : converter_(converter) {}
    ~IconvDecoder() override { iconv_close(converter_); }
    IconvDecoder(const IconvDecoder &) = delete;
    IconvDecoder &operator=(const IconvDecoder &) = delete;
    IconvDecoder(IconvDecoder &&) = delete;
    IconvDecoder &operator=(IconvDecoder &&) = delete;

protected:
    // One line at a time, LF apart: an LF ends the line in any shift state
    // (glibc would report it as invalid inside shifted-out ISO-2022 text),
    // and the next line starts in the initial state, as ISO-2022's lines do.
    // Stopping after the LF lets the reader see a line that holds only shift
    // sequences: it reads bytes but gives no text.
    Step Convert(std::span<const char> bytes, std::span<char> text) override {
        const auto *newline = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        const std::size_t lineSize =
            newline == nullptr ? bytes.size() : static_cast<std::size_t>(newline - bytes.data());
        // iconv takes char ** for its input but does not write through it.
        char *in = const_cast<char *>(bytes.data()); // NOLINT(cppcoreguidelines-pro-type-const-cast)
        std::size_t inLeft = lineSize;
        char *out = text.data();
        std::size_t outLeft = text.size();
        const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
        Step step{lineSize - inLeft, text.size() - outLeft};
        if (result == ConversionFailed) {
            // EILSEQ, or EINVAL before the LF: a character that the line cuts
            // short. EINVAL without an LF leaves it for the next piece; E2BIG,
            // a full buffer.
            if (errno == EILSEQ || (errno == EINVAL && newline != nullptr)) {
                iconv(converter_, nullptr, nullptr, nullptr, nullptr);
                step.invalid = true;
            }
            return step;
        }
        if (newline != nullptr && step.written < text.size()) {
            iconv(converter_, nullptr, nullptr, nullptr, nullptr);
            text[step.written++] = '\n';
            ++step.read;
        }
        return step;
    }

private:
    iconv_t converter_;
};

} // namespace

std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot) {
    const iconv_t converter = iconv_open("UTF-8", std::string(name).c_str());
    if (converter == NoConverter) {
        whyNot = "iconv does not know it (iconv -l lists the names it knows)";
        return nullptr;
    }
    return std::make_unique<IconvDecoder>(converter);
}

} // namespace textdice
