// The three exported classes: thin handles that forward to an instance and let no exception out.

#include "control/instance.h"
#include "talvo_plexa.h"

namespace talvo_plexa {
namespace {

// Makes a handle, or gives null when memory is short. This covers both the handle and the instance
// that its constructor allocates: if the second allocation throws, the language frees the first.
// Exceptions other than std::bad_alloc are not caught here.
template <class Make>
auto createHandle(Make make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Shared by the three classes. The lambda returns RESULT_OK because `guarded` works with a status,
// while the public deinitialize methods return nothing; the status is dropped here.
void deinitializeInstance(TalvoPlexaImpl& instance)
{
    instance.guarded([&] {
        instance.deinitialize();
        return RESULT_OK;
    });
}

// Copies at most size - 1 characters and always ends them with a null: a buffer of 8 receives up
// to 7 characters of the text. With a null buffer or a size of 0 nothing is written. The caller's
// pointer is returned in every case, so the call can stand inside an expression.
char* copyText(const char* text, char* buffer, size_t size)
{
    if (buffer && size != 0)
        std::snprintf(buffer, size, "%s", text);
    return buffer;
}

/// Runs a query that answers with an enumerator for a caller who wants an `int`.
template <class Enum, class Query>
int queryAsInt(int* answer, Query query)
{
    // The query writes here and not through a cast of the caller's pointer, since an enumeration
    // need not have the size of an int.
    Enum value{};
    // A null `answer` is passed on as null, and the assignment below relies on the query refusing
    // it. When the query fails, the caller's int keeps its old value.
    TALVO_PLEXA_CHECK(query(answer ? &value : nullptr));
    *answer = static_cast<int>(value);
    return RESULT_OK;
}

} // namespace

// TalvoPlexa -----------------------------------------------------------------------------------------------------

TalvoPlexa::TalvoPlexa() : impl_(new TalvoPlexaImpl) {}

TalvoPlexa::~TalvoPlexa()
{
    delete impl_;
}

TalvoPlexa::TalvoPlexa(const TalvoPlexa&) = default;
TalvoPlexa& TalvoPlexa::operator=(const TalvoPlexa&) = default;

// The caller must test the result for null, because a shortage of memory is not reported in any
// other way. A handle made here belongs to destroy.
TalvoPlexa* TalvoPlexa::create()
{
    return createHandle([] { return new TalvoPlexa; });
}

// Null is accepted, as deleting a null pointer does nothing.
void TalvoPlexa::destroy(TalvoPlexa* handle)
{
    delete handle;
}

// The method is const, yet the instance may change during the call: const covers the pointer impl_
// and not what it points to. The same holds for the other const methods that go through `guarded`.
int TalvoPlexa::getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, OUTPUT_RESOLUTION resolution,
                                 DEBAYER_QUALITY quality, unsigned int* size) const
{
    return impl_->guarded([&] { return impl_->getBitstreamSize(bitstream, imageSize, resolution, quality, size); });
}

// The form without an image size. It calls the instance's own shorter overload and does not pass a
// null size to the longer one.
int TalvoPlexa::getBitstreamSize(const void* bitstream, OUTPUT_RESOLUTION resolution, DEBAYER_QUALITY quality,
                                 unsigned int* size) const
{
    return impl_->guarded([&] { return impl_->getBitstreamSize(bitstream, resolution, quality, size); });
}

int TalvoPlexa::getBitstreamType(const void* bitstream, unsigned int size, BITSTREAM_TYPE* type) const
{
    return impl_->guarded([&] { return impl_->getBitstreamType(bitstream, size, type); });
}

int TalvoPlexa::getBitstreamGroup(const void* bitstream, unsigned int size, BITSTREAM_GROUP* group) const
{
    return impl_->guarded([&] { return impl_->getBitstreamGroup(bitstream, size, group); });
}

// Tests a device without configuring the handle: the mode and device come from the arguments
// alone, and the answer goes to `supported` while the return value is the status.
int TalvoPlexa::isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported) const
{
    return impl_->guarded([&] { return impl_->isDeviceSupported(mode, device, supported); });
}

// This interface has no resizer or colour settings, so null is passed for both. TalvoPlexaInternal
// reaches the same method of the instance with the caller's own blocks.
int TalvoPlexa::getAttribute(const PlexaControl6* control, PlexaAttribute* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, nullptr, nullptr, attribute); });
}

int TalvoPlexa::getAttribute(const PlexaControl5* control, PlexaAttribute* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, nullptr, nullptr, attribute); });
}

// The two null arguments match those in getAttribute. Keep them the same in both, or the
// attributes reported beforehand may not describe the chain that is built.
int TalvoPlexa::initialize(const PlexaControl6* control)
{
    return impl_->guarded([&] { return impl_->initialize(control, nullptr, nullptr); });
}

int TalvoPlexa::initialize(const PlexaControl5* control)
{
    return impl_->guarded([&] { return impl_->initialize(control, nullptr, nullptr); });
}

// Answers with a bool and not a status, so it goes straight to the instance without `guarded`.
bool TalvoPlexa::isInitialized() const
{
    return impl_->isInitialized();
}

// Wraps the bitstream in a one-plane buffer, so that this call and TalvoPlexaInternal::process
// share one path. A null or empty bitstream is not tested here; the instance refuses both.
int TalvoPlexa::develop(const void* bitstream, unsigned int size, PlexaBuffer* output)
{
    // The cast is needed because a PlexaBuffer holds non-const addresses. The planes not named are
    // zeroed by the initialisation: a bitstream of 1000 bytes gives the sizes 1000, 0 and so on.
    const PlexaBuffer input{{const_cast<void*>(bitstream)}, {size}};
    return impl_->guarded([&] { return impl_->develop(&input, output); });
}

int TalvoPlexa::setProcessMode(unsigned int processMode)
{
    return impl_->guarded([&] { return impl_->setProcessMode(processMode); });
}

int TalvoPlexa::setKelvin(unsigned int kelvin, WHITE_BALANCE_MODE mode)
{
    return impl_->guarded([&] { return impl_->setKelvin(kelvin, mode); });
}

// Leaves the white balance mode to the instance's one-argument overload, so no default is chosen
// here.
int TalvoPlexa::setKelvin(unsigned int kelvin)
{
    return impl_->guarded([&] { return impl_->setKelvin(kelvin); });
}

int TalvoPlexa::setWhiteBalance(unsigned int baseKelvin, unsigned int targetKelvin, int baseTint, int targetTint,
                                WHITE_BALANCE_MODE mode, unsigned int wlKelvin, float wlWeight)
{
    // Filled by position, with the mode moved from fifth argument to first member. Base 5600,
    // target 3200 and tints 0 and 10 become {mode, 5600, 3200, 0, 10, ...}. Neighbours share a
    // type, so a swapped pair would still compile.
    const WhiteBalanceSetting setting{mode, baseKelvin, targetKelvin, baseTint, targetTint, wlKelvin, wlWeight};
    return impl_->guarded([&] { return impl_->setWhiteBalance(setting); });
}

int TalvoPlexa::setSharpness(int sharpness)
{
    return impl_->guarded([&] { return impl_->setSharpness(sharpness); });
}

int TalvoPlexa::isSharpnessSupported(bool* supported) const
{
    return impl_->guarded([&] { return impl_->isSharpnessSupported(supported); });
}

int TalvoPlexa::isWLmodeSupported(bool* supported) const
{
    return impl_->guarded([&] { return impl_->isWLmodeSupported(supported); });
}

int TalvoPlexa::setOutputOrigin(ORIGIN origin)
{
    return impl_->guarded([&] { return impl_->setOutputOrigin(origin); });
}

// Hands out a copy of the text, so what the caller holds does not change when a later call fails.
// A long message is cut to fit the buffer.
char* TalvoPlexa::getLastError(char* buffer, size_t size) const
{
    return copyText(impl_->getLastError(), buffer, size);
}

// Needs no instance state, so it gives the same text before and after initialisation.
char* TalvoPlexa::getVersion(char* buffer, size_t size) const
{
    return copyText(kVersion, buffer, size);
}

// Returns nothing, so a caller cannot learn of a failure from this call.
void TalvoPlexa::deinitialize()
{
    deinitializeInstance(*impl_);
}

// TalvoPlexaInternal ---------------------------------------------------------------------------------------------

TalvoPlexaInternal::TalvoPlexaInternal() : impl_(new TalvoPlexaImpl) {}

TalvoPlexaInternal::~TalvoPlexaInternal()
{
    delete impl_;
}

TalvoPlexaInternal& TalvoPlexaInternal::operator=(const TalvoPlexaInternal&) = default;

TalvoPlexaInternal* TalvoPlexaInternal::create()
{
    return createHandle([] { return new TalvoPlexaInternal; });
}

void TalvoPlexaInternal::destroy(TalvoPlexaInternal* handle)
{
    delete handle;
}

// The three overloads differ only in the type of the control block, which selects the matching
// overload of the instance. A caller cannot pass a bare nullptr as the control, since the call
// would be ambiguous.
int TalvoPlexaInternal::initialize(const PlexaControlEx* control, const PlexaControlResizer* resizer,
                                   const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->initialize(control, resizer, colorConv); });
}

int TalvoPlexaInternal::initialize(const PlexaControlEx2* control, const PlexaControlResizer* resizer,
                                   const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->initialize(control, resizer, colorConv); });
}

int TalvoPlexaInternal::initialize(const PlexaControlEx3* control, const PlexaControlResizer* resizer,
                                   const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->initialize(control, resizer, colorConv); });
}

bool TalvoPlexaInternal::isInitialized() const
{
    return impl_->isInitialized();
}

void TalvoPlexaInternal::deinitialize()
{
    deinitializeInstance(*impl_);
}

// Takes the same three blocks as the matching initialize, so a caller can ask for the buffer sizes
// of a configuration before building it. The answer has the type PlexaAttribute2, where TalvoPlexa
// uses PlexaAttribute.
int TalvoPlexaInternal::getAttribute(const PlexaControlEx* control, const PlexaControlResizer* resizer,
                                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, resizer, colorConv, attribute); });
}

int TalvoPlexaInternal::getAttribute(const PlexaControlEx2* control, const PlexaControlResizer* resizer,
                                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, resizer, colorConv, attribute); });
}

int TalvoPlexaInternal::getAttribute(const PlexaControlEx3* control, const PlexaControlResizer* resizer,
                                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, resizer, colorConv, attribute); });
}

// Runs the same develop as TalvoPlexa, but the caller supplies the input buffer whole. Its first
// plane must hold the bitstream.
int TalvoPlexaInternal::process(PlexaBuffer* input, PlexaBuffer* output)
{
    return impl_->guarded([&] { return impl_->develop(input, output); });
}

int TalvoPlexaInternal::getBitstreamType(const void* bitstream, unsigned int size, int* type) const
{
    // The template argument makes `answer` a BITSTREAM_TYPE pointer, which selects the enumerator
    // overload below. With an int pointer this method would call itself without end.
    return queryAsInt<BITSTREAM_TYPE>(type, [&](auto* answer) { return getBitstreamType(bitstream, size, answer); });
}

int TalvoPlexaInternal::getBitstreamType(const void* bitstream, unsigned int size, BITSTREAM_TYPE* type) const
{
    return impl_->guarded([&] { return impl_->getBitstreamType(bitstream, size, type); });
}

int TalvoPlexaInternal::getBitstreamGroup(const void* bitstream, unsigned int size, int* group) const
{
    // As for the type, the enumerator pointer is what leads to the other overload and not back
    // here.
    return queryAsInt<BITSTREAM_GROUP>(group, [&](auto* answer) { return getBitstreamGroup(bitstream, size, answer); });
}

int TalvoPlexaInternal::getBitstreamGroup(const void* bitstream, unsigned int size, BITSTREAM_GROUP* group) const
{
    return impl_->guarded([&] { return impl_->getBitstreamGroup(bitstream, size, group); });
}

// The resolution is a plain int here, where TalvoPlexa takes an OUTPUT_RESOLUTION. The compiler
// therefore lets any number through, and no range is checked in the handle.
int TalvoPlexaInternal::getBitstreamSize(const void* bitstream, int resolution, DEBAYER_QUALITY quality,
                                         unsigned int* size) const
{
    return impl_->guarded([&] { return impl_->getBitstreamSize(bitstream, resolution, quality, size); });
}

int TalvoPlexaInternal::getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, int resolution,
                                         DEBAYER_QUALITY quality, unsigned int* size) const
{
    return impl_->guarded([&] { return impl_->getBitstreamSize(bitstream, imageSize, resolution, quality, size); });
}

// The form without a mode asks about OpenCL. It uses the overload below, which supplies the
// `guarded` call.
int TalvoPlexaInternal::isDeviceSupported(void* device, bool* supported) const
{
    return isDeviceSupported(DEVICE_MODE_OPENCL, device, supported);
}

int TalvoPlexaInternal::isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported) const
{
    return impl_->guarded([&] { return impl_->isDeviceSupported(mode, device, supported); });
}

int TalvoPlexaInternal::isSharpnessSupported(bool* supported) const
{
    return impl_->guarded([&] { return impl_->isSharpnessSupported(supported); });
}

int TalvoPlexaInternal::isWLmodeSupported(bool* supported) const
{
    return impl_->guarded([&] { return impl_->isWLmodeSupported(supported); });
}

int TalvoPlexaInternal::setKelvin(unsigned int kelvin)
{
    return impl_->guarded([&] { return impl_->setKelvin(kelvin); });
}

int TalvoPlexaInternal::setKelvin(unsigned int kelvin, WHITE_BALANCE_MODE mode)
{
    return impl_->guarded([&] { return impl_->setKelvin(kelvin, mode); });
}

int TalvoPlexaInternal::setWhiteBalance(unsigned int baseKelvin, unsigned int targetKelvin, int baseTint,
                                        int targetTint, WHITE_BALANCE_MODE mode, unsigned int wlKelvin, float wlWeight)
{
    // The same positional filling as in TalvoPlexa::setWhiteBalance. A change to the order of the
    // members of WhiteBalanceSetting must be carried into both places.
    const WhiteBalanceSetting setting{mode, baseKelvin, targetKelvin, baseTint, targetTint, wlKelvin, wlWeight};
    return impl_->guarded([&] { return impl_->setWhiteBalance(setting); });
}

// Passes the three gains on even when `valid` is false; what they then mean is left to the
// instance.
int TalvoPlexaInternal::setWhiteBalanceGain(bool valid, float red, float green, float blue)
{
    return impl_->guarded([&] { return impl_->setWhiteBalanceGain(valid, red, green, blue); });
}

int TalvoPlexaInternal::setProcessMode(unsigned int processMode)
{
    return impl_->guarded([&] { return impl_->setProcessMode(processMode); });
}

int TalvoPlexaInternal::setSharpness(int sharpness)
{
    return impl_->guarded([&] { return impl_->setSharpness(sharpness); });
}

int TalvoPlexaInternal::setMarkerSetting(float intensity, float blanking)
{
    return impl_->guarded([&] { return impl_->setMarkerSetting(intensity, blanking); });
}

int TalvoPlexaInternal::setOutputOrigin(ORIGIN origin)
{
    return impl_->guarded([&] { return impl_->setOutputOrigin(origin); });
}

// Takes the same type of colour block as initialize does, but without a control block or resizer.
int TalvoPlexaInternal::setParameter(const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->setParameter(colorConv); });
}

// The instance is given stderr as its stream, so a program that redirects stderr moves the profile
// output with it.
int TalvoPlexaInternal::enableProfile()
{
    return impl_->enableProfile(stderr);
}

int TalvoPlexaInternal::enableClProfile()
{
    return impl_->enableClProfile(stderr);
}

// Needs no stream, unlike the call that enables the profile.
int TalvoPlexaInternal::disableClProfile()
{
    return impl_->disableClProfile();
}

char* TalvoPlexaInternal::getLastError(char* buffer, size_t size) const
{
    return copyText(impl_->getLastError(), buffer, size);
}

char* TalvoPlexaInternal::getVersion(char* buffer, size_t size) const
{
    return copyText(kVersion, buffer, size);
}

// ColorAdjustment ------------------------------------------------------------------------------------------------

ColorAdjustment::ColorAdjustment() : impl_(new TalvoPlexaImpl) {}

ColorAdjustment::~ColorAdjustment()
{
    delete impl_;
}

ColorAdjustment& ColorAdjustment::operator=(const ColorAdjustment&) = default;

ColorAdjustment* ColorAdjustment::create()
{
    return createHandle([] { return new ColorAdjustment; });
}

void ColorAdjustment::destroy(ColorAdjustment* handle)
{
    delete handle;
}

// Takes the instance type of the other two classes; the type of the control block is what makes
// the configuration one of colour adjustment.
int ColorAdjustment::initialize(const ColorAdjControl2* control, const PlexaControlResizer* resizer,
                                const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->initialize(control, resizer, colorConv); });
}

// The short form for callers without a resizer. It adds no `guarded` call of its own, because the
// overload it forwards to has one.
int ColorAdjustment::initialize(const ColorAdjControl* control, const PlexaControlColorConv* colorConv)
{
    // The type of `control` settles the overload: a ColorAdjControl leads to the three-argument
    // form below and not to the one for ColorAdjControl2.
    return initialize(control, nullptr, colorConv);
}

int ColorAdjustment::initialize(const ColorAdjControl* control, const PlexaControlResizer* resizer,
                                const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->initialize(control, resizer, colorConv); });
}

bool ColorAdjustment::isInitialized() const
{
    return impl_->isInitialized();
}

void ColorAdjustment::deinitialize()
{
    deinitializeInstance(*impl_);
}

int ColorAdjustment::getAttribute(const ColorAdjControl2* control, const PlexaControlResizer* resizer,
                                  const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, resizer, colorConv, attribute); });
}

// Goes through the overload with a resizer, and passes null for it just as the short initialize
// does, so that both describe the same configuration.
int ColorAdjustment::getAttribute(const ColorAdjControl* control, const PlexaControlColorConv* colorConv,
                                  PlexaAttribute2* attribute) const
{
    return getAttribute(control, nullptr, colorConv, attribute);
}

// Differs from the overload above only in the type of the answer. It calls the instance directly,
// because the overload with a resizer fills a PlexaAttribute2.
int ColorAdjustment::getAttribute(const ColorAdjControl* control, const PlexaControlColorConv* colorConv,
                                  PlexaAttribute* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, nullptr, colorConv, attribute); });
}

int ColorAdjustment::getAttribute(const ColorAdjControl* control, const PlexaControlResizer* resizer,
                                  const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const
{
    return impl_->guarded([&] { return impl_->getAttribute(control, resizer, colorConv, attribute); });
}

// Takes a picture and not a bitstream, so each input plane must have exactly the size that follows
// from the configuration.
int ColorAdjustment::adjust(PlexaBuffer* input, PlexaBuffer* output)
{
    return impl_->guarded([&] { return impl_->adjust(input, output); });
}

int ColorAdjustment::setMarkerSetting(float intensity, float blanking)
{
    return impl_->guarded([&] { return impl_->setMarkerSetting(intensity, blanking); });
}

int ColorAdjustment::setOutputOrigin(ORIGIN origin)
{
    return impl_->guarded([&] { return impl_->setOutputOrigin(origin); });
}

// Reaches the same method of the instance as TalvoPlexaInternal::setParameter, so a change there
// affects both classes.
int ColorAdjustment::setParameter(const PlexaControlColorConv* colorConv)
{
    return impl_->guarded([&] { return impl_->setParameter(colorConv); });
}

int ColorAdjustment::enableProfile()
{
    return impl_->enableProfile(stderr);
}

int ColorAdjustment::enableClProfile()
{
    return impl_->enableClProfile(stderr);
}

int ColorAdjustment::disableClProfile()
{
    return impl_->disableClProfile();
}

// Null for `buffer` gives null back and not the message, so the caller has to provide the storage.
char* ColorAdjustment::getLastError(char* buffer, size_t size) const
{
    return copyText(impl_->getLastError(), buffer, size);
}

char* ColorAdjustment::getVersion(char* buffer, size_t size) const
{
    return copyText(kVersion, buffer, size);
}

} // namespace talvo_plexa

// A free function outside the namespace, for callers that do not name the class's static member.
// It gives null when memory is short, as create does.
talvo_plexa::TalvoPlexa* createTalvoPlexa()
{
    return talvo_plexa::TalvoPlexa::create();
}

// The counterpart of createTalvoPlexa. The deletion happens inside this library, which matters
// where the caller's program uses a different heap.
void destroyTalvoPlexa(talvo_plexa::TalvoPlexa* handle)
{
    talvo_plexa::TalvoPlexa::destroy(handle);
}
