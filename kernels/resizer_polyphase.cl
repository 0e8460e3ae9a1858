// The fixed-ratio resize of one plane, with the arithmetic of the CPU's vector kernels.
//
// resize/resizer_program.cpp puts definitions in front of this text: RESIZER_NAME, MAX_BAND, MAX_TAPS, the ORDER_
// values, and for both the COLUMN_ and the ROW_ filter its INPUTS, OUTPUTS, TAPS, CLAMPS_RINGING and PHASES.
// Of the macros in the build options only FLOAT_INPUT matters: the text is the same for every vendor.

#pragma OPENCL FP_CONTRACT OFF

#ifdef FLOAT_INPUT
typedef float Sample;
#define NORMALISE(sample) (sample)
#else
typedef ushort Sample;
#define NORMALISE(sample) (((float)(sample)-black) * invRange)
#endif

/// By how much a sample must stand out, beyond half its neighbourhood's range, to count as a peak.
#define PEAK_THRESHOLD 0.48828125f

/// The most input columns under the taps of a band.
#define BAND_SAMPLES (MAX_BAND * COLUMN_INPUTS / COLUMN_OUTPUTS + 1 + COLUMN_TAPS)

typedef struct {
    int firstTap; ///< Counted from the group's first input.
    int order;
    float weights[MAX_TAPS];
} Phase;

__constant Phase columnPhases[] = {COLUMN_PHASES};
__constant Phase rowPhases[] = {ROW_PHASES};

int firstColumnOf(int column)
{
    return column / COLUMN_OUTPUTS * COLUMN_INPUTS + columnPhases[column % COLUMN_OUTPUTS].firstTap;
}

int firstLineOf(int row)
{
    return row / ROW_OUTPUTS * ROW_INPUTS + rowPhases[row % ROW_OUTPUTS].firstTap;
}

/// Cuts `value` back to the range of x[-1], x[0] and x[1], unless one of them is a genuine peak in the direction of
/// the overshoot.
float clampRinging(const float* x, float value)
{
    const float low = fmin(fmin(x[-1], x[0]), x[1]);
    const float high = fmax(fmax(x[-1], x[0]), x[1]);
    if (!(value > high || value < low))
        return value;

    bool noCrest = true, noTrough = true;
#pragma unroll
    for (int k = -1; k <= 1; ++k) {
        const float range = fmax(fmax(x[k - 1], x[k]), x[k + 1]) - fmin(fmin(x[k - 1], x[k]), x[k + 1]);
        const float tolerance = range * 0.5f + PEAK_THRESHOLD;
        const float mean = (x[k - 1] + x[k + 1]) * 0.5f;
        noCrest &= x[k] < mean + tolerance;
        noTrough &= x[k] > mean - tolerance;
    }
    if (value > high)
        return noCrest ? high : value;
    return noTrough ? low : value;
}

/// A phase's weights in private memory, where neighbouring work items do not queue for different constants.
void loadWeights(float* weights, __constant const Phase* phase)
{
#pragma unroll
    for (int k = 0; k < MAX_TAPS; ++k)
        weights[k] = phase->weights[k];
}

/// One output from the `taps` samples at `x`. The callers' constants fix the length of every loop.
float filter(const float* x, const float* weights, int order, int taps, bool clampsRinging)
{
    const int centre = (taps - 1) / 2;
    if (order == ORDER_CENTRE_ONLY)
        return x[centre];

    float sum = order == ORDER_ASCENDING ? x[0] * weights[0] : x[centre] * weights[centre];
    if (order == ORDER_PAIRS_OUTWARD) {
#pragma unroll
        for (int k = 1; k <= MAX_TAPS / 2; ++k) {
            if (k <= centre)
                sum += (x[centre - k] + x[centre + k]) * weights[centre + k];
        }
    } else {
        const int first = order == ORDER_ASCENDING ? 0 : centre;
#pragma unroll
        for (int k = 0; k < MAX_TAPS; ++k) {
            if (k < taps && k != first)
                sum += x[k] * weights[k];
        }
    }
    return clampsRinging ? clampRinging(x + centre, sum) : sum;
}

/// Writes picture rows `firstRow` .. `endRow - 1` to `dst`, from two consecutive source stripes that start at frame
/// lines `heldLine` and `currentLine`. Offsets count samples.
///
/// A work group takes a band of columns and `rowsPerGroup` rows. It walks down the source lines, sharing each through
/// local memory; every work item filters its column of the line into a window of the latest lines, and writes a row
/// whenever that row's last line has come in.
__kernel void RESIZER_NAME(__global const Sample* held, uint heldOffset, int heldLine, __global const Sample* current,
                           uint currentOffset, int currentLine, int srcWidth, int srcHeight, int left, int top,
                           int lastColumn, float black, float invRange, __global float* dst, uint dstOffset,
                           int dstWidth, int firstRow, int endRow, int rowsPerGroup)
{
    __local float band[BAND_SAMPLES];

    const int item = get_local_id(0), items = get_local_size(0);
    const int column = get_global_id(0);
    const int bandStart = firstColumnOf(column - item);
    const int bandSamples = firstColumnOf(column - item + items - 1) + COLUMN_TAPS - bandStart;
    const int firstSample = firstColumnOf(column) - bandStart;

    const int columnOrder = columnPhases[column % COLUMN_OUTPUTS].order;
    float columnWeights[MAX_TAPS];
    loadWeights(columnWeights, &columnPhases[column % COLUMN_OUTPUTS]);

    int row = firstRow + get_group_id(1) * rowsPerGroup;
    const int endLine = firstLineOf(min(row + rowsPerGroup, endRow) - 1) + ROW_TAPS;
    float window[MAX_TAPS] = {0};

    for (int line = firstLineOf(row); line < endLine; ++line) {
        const int y = clamp(top + line, 0, srcHeight - 1);
        __global const Sample* src = y < currentLine ? held + heldOffset + (y - heldLine) * srcWidth
                                                     : current + currentOffset + (y - currentLine) * srcWidth;
        for (int i = item; i < bandSamples; i += items)
            band[i] = NORMALISE(src[clamp(left + bandStart + i, 0, lastColumn)]);
        barrier(CLK_LOCAL_MEM_FENCE);

        float samples[MAX_TAPS];
#pragma unroll
        for (int k = 0; k < COLUMN_TAPS; ++k)
            samples[k] = band[firstSample + k];
#pragma unroll
        for (int k = 1; k < ROW_TAPS; ++k)
            window[k - 1] = window[k];
        window[ROW_TAPS - 1] = filter(samples, columnWeights, columnOrder, COLUMN_TAPS, COLUMN_CLAMPS_RINGING);

        // No filter makes more rows than it takes lines, so a line completes one row at most.
        if (line == firstLineOf(row) + ROW_TAPS - 1) {
            __constant const Phase* phase = &rowPhases[row % ROW_OUTPUTS];
            float rowWeights[MAX_TAPS];
            loadWeights(rowWeights, phase);
            if (column < dstWidth)
                dst[dstOffset + (row - firstRow) * dstWidth + column] =
                    filter(window, rowWeights, phase->order, ROW_TAPS, ROW_CLAMPS_RINGING);
            ++row;
        }
        barrier(CLK_LOCAL_MEM_FENCE);
    }
}

/// Makes a black bar, one sample per work item.
__kernel void oclResizer_bar(__global float* dst, uint dstOffset)
{
    dst[dstOffset + get_global_id(0)] = 0.0f;
}
