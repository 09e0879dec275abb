// Legacy encodings through the C library's converter, iconv(3): every name it
// knows, and no table of our own.
#include "cli/decoder.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace textdice {

namespace {

// Units come out in the machine's own order, ready to be read as char16_t.
constexpr const char *NativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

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
    Step Convert(std::span<const char> bytes, std::span<char16_t> units) override {
        // iconv takes char ** for its input but does not write through it.
        char *in = const_cast<char *>(bytes.data()); // NOLINT(cppcoreguidelines-pro-type-const-cast)
        std::size_t inLeft = bytes.size();
        char *out =
            reinterpret_cast<char *>(units.data()); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        const std::size_t outSize = units.size() * sizeof(char16_t);
        std::size_t outLeft = outSize;
        const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
        Step step{bytes.size() - inLeft, (outSize - outLeft) / sizeof(char16_t)};
        // EINVAL leaves a character that the next piece ends; E2BIG, a full buffer.
        if (result == ConversionFailed && errno == EILSEQ) {
            iconv(converter_, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
            step.invalid = true;
        }
        return step;
    }

private:
    iconv_t converter_;
};

} // namespace

std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot) {
    const iconv_t converter = iconv_open(NativeUtf16, std::string(name).c_str());
    if (converter == NoConverter) {
        whyNot = "iconv does not know it (iconv -l lists the names it knows)";
        return nullptr;
    }
    return std::make_unique<IconvDecoder>(converter);
}

} // namespace textdice
