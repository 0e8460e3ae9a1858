// What the module sees of the two ZELT decoders.
#pragma once

#include "decoder/picture_header.h"
#include "decoder/wavelet/output.h"

namespace talvo_plexa {

enum class ZeltResult : int32_t {
    Ok = 0, ///< Of `decode`: the frame is complete.
    MoreRows = 10,
    NotInitialized = -2,
    InvalidCodestream = -3, ///< A bad template header or packet, or no frame in progress.
    InvalidParameter = -4,
    NoWorkers = -5,      ///< A thread could not be started.
    HeaderMismatch = -6, ///< The frame's header is not the template's.
    InvalidOutput = -9,
    Truncated = -10,
    InvalidLayerTable = -11,
};

struct ZeltDecoderInit {
    uint32_t threads = 1;
    uint32_t decodeLevel = 0;
    PictureHeader header; ///< The template: every frame must have its size and layout.
    uint32_t maxRowsPerCall = 0;

    // Set by the decoder: the decoded size of each of the header's colours.
    PerColour<uint32_t> width{}, height{};
};

/// Checks the record and sets its decoded sizes, as a decoder's `initialize` does first.
ZeltResult describeImages(ZeltDecoderInit& init);

/// One call of a decoder. It delivers as many rows as the capacities hold, which must be the same for all colours and
/// at least those of a line group.
struct DecodeRecord {
    ByteView frame; ///< Starts a frame, and stays valid while that is decoded; null to go on with it.
    PerColour<uint16_t*> output{};
    PerColour<uint32_t> capacity{}, pitch{}; ///< In bytes.
    PerColour<Gain> gain{};

    // Set by the decoder.
    PerColour<uint32_t> produced{}; ///< Rows delivered so far in the frame, times the pitch.
    uint32_t usedBytes = 0;         ///< How much of the frame this decode reads.
};

class ZeltDecoder {
public:
    virtual ~ZeltDecoder() = default;

    /// Throws `std::bad_alloc`.
    virtual ZeltResult initialize(ZeltDecoderInit& init) = 0;
    /// A new frame may start after any call.
    virtual ZeltResult decode(DecodeRecord& record) = 0;
    virtual void uninitialize() = 0;
    virtual const char* getVersion() const = 0;
};

} // namespace talvo_plexa
