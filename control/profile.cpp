// The two profiles' switches, and the report that ends a timed configuration.

#include "control/instance.h"
#include "control/resolution.h"
#include "opencl/device.h"
#include "pipeline/platform.h"

namespace talvo_plexa {
namespace {

constexpr char kRule[] = "================================================";

// The overloads are chosen by argument type: text prints as a string, any other object pointer as
// an address, and a uint32_t as a number.
void printRow(FILE* stream, const char* name, const char* text)
{
    std::fprintf(stream, "%20s\t%s\n", name, text);
}

void printRow(FILE* stream, const char* name, const void* address)
{
    std::fprintf(stream, "%20s\t%p\n", name, address);
}

void printRow(FILE* stream, const char* name, uint32_t number)
{
    std::fprintf(stream, "%20s\t%d\n", name, static_cast<int>(number));
}

// Prints the exact byte count and then the same amount in units of 1048576 bytes: 1572864 is
// followed by 1.5 MiB. The cast to long long matches %lld on platforms where uint64_t is another
// type.
void printMemoryRow(FILE* stream, const char* name, uint64_t bytes)
{
    constexpr double kMiB = 1 << 20;
    std::fprintf(stream, "%20s\t%lld (%.1f MiB)\n", name, static_cast<long long>(bytes),
                 static_cast<double>(bytes) / kMiB);
}

// Shows settings as they take effect, not always as they were given: the thread count is the
// resolved one, so a request for 0 prints the processor count, and any debayer quality but the
// high one prints as SQ.
void printSettings(FILE* stream, const PlexaParam& param)
{
    std::fprintf(stream, "%20s\t0x%08x\n", "proess_mode", param.process_mode.value());
    printRow(stream, "bitstream_type", param.format.getTypeName());
    printRow(stream, "output_resolution", getResolutionName(param.output_resolution));
    printRow(stream, "debayer_quality", param.isHighQuality() ? "HQ" : "SQ");
    printRow(stream, "white_balance_mode", getWhiteBalanceModeName(param.white_balance.mode));
    printRow(stream, "kelvin", param.white_balance.baseKelvin);
    printRow(stream, "output_format", toCode(param.outputVideoFormat()));
    printRow(stream, "output_origin", param.output_origin);
    printRow(stream, "output_buffer_type", param.output_buffer_type);
    printRow(stream, "number of threads", param.threadCount());
}

// Without a device the lookup is skipped and the initial "none" is printed. If the lookup fails, a
// fixed text replaces the name, so the array is not relied on. The lookup is handed the instance's
// error buffer and may leave a message there.
void printDevice(FILE* stream, const PlexaParam& param, ErrorText& error)
{
    char name[128] = "none";
    const bool named = !param.device || getOpenCLDeviceName(param.device, name, sizeof name, error.buffer()) == 0;
    printRow(stream, "opencl device name", named ? name : "not found");
    printRow(stream, "opencl_context", param.opencl_context);
}

int requireStream(FILE* stream, ErrorText& error)
{
    return stream ? RESULT_OK : error.fail(RESULT_INVALID_PARAMETER, "NULL file pointer specified");
}

} // namespace

// The report is written by deinitialize, so the stream must stay open until then. On a running
// instance timing starts now; otherwise initialize switches it on once the pipeline is ready.
int TalvoPlexaImpl::enableProfile(FILE* stream)
{
    TALVO_PLEXA_CHECK(requireStream(stream, error_));
    profileStream_ = stream;
    if (isInitialized())
        chain_->pipeline.enableTiming();
    return RESULT_OK;
}

// The stream is read only when initialize hands it to the chain builder, so a call on a running
// instance counts from the next initialisation.
int TalvoPlexaImpl::enableClProfile(FILE* stream)
{
    TALVO_PLEXA_CHECK(requireStream(stream, error_));
    clProfileStream_ = stream;
    return RESULT_OK;
}

// Like enableClProfile, this affects the next chain to be built, which then gets a null stream, as
// the dry run in getAttribute does.
int TalvoPlexaImpl::disableClProfile()
{
    clProfileStream_ = nullptr;
    return RESULT_OK;
}

// The chain comes as an argument because deinitialize has already moved it out of chain_, which is
// null by now; nothing called from here may use that member. param_ still holds the settings of
// the configuration that is ending.
void TalvoPlexaImpl::dumpProfile(FILE* stream, const Chain& chain)
{
    std::fprintf(stream, "\n%s\n", kRule);
    printRow(stream, "version", kVersion);
    printRow(stream, "os", getOperatingSystemVersion().c_str());
    printRow(stream, "hardware threads", getLogicalProcessorCount());
    printRow(stream, "instance", &chain.pipeline);
    printMemoryRow(stream, "host memory usage", chain.attribute.host_memory_usage);
    printMemoryRow(stream, "gpu memory usage", chain.attribute.gpu_memory_usage);
    printSettings(stream, param_);
    printDevice(stream, param_, error_);
    std::fputc('\n', stream);
    chain.pipeline.printTimings(stream);
    std::fprintf(stream, "%s\n\n", kRule);
}

} // namespace talvo_plexa
