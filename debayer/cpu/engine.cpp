#include "debayer/cpu/engine.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

constexpr uint32_t kMaxThreads = 32;
constexpr int kStripAlignment = 16;

/// A wider strip's lines would fall out of the cache between one step and the next.
constexpr int kMaxStripStep = 1024;

/// With several strips each, a thread that is done can take one from a thread that is held up. But a strip that is too
/// narrow spends its time on its margins.
constexpr int kStripsToShare = 3;
constexpr int kMinStripStep = 128;

int chooseStripsPerThread(int width, int threads)
{
    const int forSharing = threads > 1 ? std::min(width / (threads * kMinStripStep), kStripsToShare) : 1;
    return std::max(ceilDiv(width, threads * kMaxStripStep), forSharing);
}

/// The distance between strips. The picture is the same however it is cut.
int chooseStripStep(int width, int threads)
{
    return roundUp(ceilDiv(width, threads * chooseStripsPerThread(width, threads)), kStripAlignment);
}

} // namespace

bool CpuDebayerEngine::initialize(CoreKind kind, int width, int height, int stripeRows, const DebayerModuleParam& param)
{
    const int threads = static_cast<int>(std::clamp(param.threads, 1u, kMaxThreads));
    layout_ = {getCoreTraits(kind), width, height, threads > 1};
    stripeRows_ = stripeRows / 2 * 2;

    const bool toneOn = layout_.traits.usesToneCurve && param.sub != ToneCurve::Linear;
    if (toneOn && !tone_.buildToneLuts(param.sub, param.black, param.white))
        return false;

    if (!createCores(kind, threads, param, toneOn ? &tone_ : nullptr))
        return false;
    const auto workerCount = static_cast<uint32_t>(std::min(threads, coreCount_));
    return workers_.create<&CpuDebayerEngine::workerLoop>(this, workerCount, 1) == 0;
}

bool CpuDebayerEngine::createCores(CoreKind kind, int threads, const DebayerModuleParam& param, const ToneTables* tone)
{
    const int width = layout_.width;
    const int stripStep = chooseStripStep(width, threads);
    coreCount_ = ceilDiv(width, stripStep);
    cores_.reset(new (std::nothrow) std::unique_ptr<CpuDebayerCore>[coreCount_]);
    if (!cores_)
        return false;

    const SampleReader reader(param.black, param.white, tone);
    const InstructionSet set = bestInstructionSet();
    for (int i = 0; i < coreCount_; ++i) {
        const int begin = i * stripStep, end = std::min(begin + stripStep, width);
        cores_[i].reset(set >= InstructionSet::Ssse3 ? newCoreSsse3(kind) : newCoreSse2(kind));
        if (!cores_[i] || !cores_[i]->initialize(layout_, begin, end, reader, tone))
            return false;
    }
    return true;
}

void CpuDebayerEngine::reset()
{
    rowsReceived_ = rowsInput_ = heldRow_ = 0;
    held_ = {};
    for (int i = 0; i < coreCount_; ++i)
        cores_[i]->reset();
}

int CpuDebayerEngine::run(const CpuDebayerStripe& stripe)
{
    const int dstRow = rowsWritten();
    const int heldEnd = rowsReceived_;
    const int stripeEnd = heldEnd + stripe.rows;
    const int feedEnd = chooseFeedEnd(stripe);

    if (feedEnd > rowsInput_) {
        feeds_[0] = planFeed(held_, heldRow_, heldEnd, stripe.dst, dstRow);
        feeds_[1] = planFeed(stripe.src, heldEnd, std::min(feedEnd, stripeEnd), stripe.dst, dstRow);
        feeds_[2] = planFeed({}, stripeEnd, feedEnd, stripe.dst, dstRow);
        workers_.run(static_cast<uint32_t>(coreCount_));
    }

    held_ = stripe.src;
    heldRow_ = heldEnd;
    rowsReceived_ = stripeEnd;
    return (rowsWritten() - dstRow) * layout_.traits.scale;
}

int CpuDebayerEngine::rowsWritten() const
{
    return std::max(rowsInput_ - layout_.traits.latency, 0);
}

/// The row up to which this run feeds the cores: far enough to complete the next output stripe if those rows are there,
/// and in any case through the held stripe, whose buffer is about to be reused.
int CpuDebayerEngine::chooseFeedEnd(const CpuDebayerStripe& stripe) const
{
    const int heldEnd = rowsReceived_;
    const int outputEnd = std::min(heldEnd, rowsWritten() + stripeRows_);
    const int wanted = outputEnd + layout_.traits.latency;
    const bool available = stripe.endsFrame || wanted <= heldEnd + stripe.rows;
    return outputEnd > 0 && available ? wanted : heldEnd;
}

/// Plans the rows not yet input above `endRow`. `src` starts at image row `srcRow`, and `dst` at `dstRow`.
CpuDebayerEngine::Feed CpuDebayerEngine::planFeed(const MosaicRows& src, int srcRow, int endRow, const RgbRows& dst,
                                                  int dstRow)
{
    if (endRow <= rowsInput_)
        return {};
    const Feed feed{layout_.below(src, rowsInput_ - srcRow), layout_.below(dst, rowsWritten() - dstRow),
                    endRow - rowsInput_};
    rowsInput_ = endRow;
    return feed;
}

void CpuDebayerEngine::workerLoop(uint32_t, uint32_t firstStrip, uint32_t strips)
{
    for (uint32_t i = firstStrip; i < firstStrip + strips; ++i) {
        for (const Feed& feed : feeds_)
            cores_[i]->process(feed.src, feed.dst, feed.rows);
    }
}

} // namespace talvo_plexa
