// What all demosaicing kernels share: walking over a stripe, its borders, and the scale of its values.
//
// The kernels compute what the CPU cores compute, borders included.

// A fused multiply-add would round differently from the CPU.
#pragma OPENCL FP_CONTRACT OFF

// Shares `count` indices among however many items were launched; neighbouring items get neighbouring indices.
#define FOR_EACH_INDEX(i, count) for (int i = get_global_id(0); i < (count); i += get_global_size(0))

// Kernels that share rows through local memory walk down a band of columns. The outer two items on each side only
// supply their neighbours.
#define GROUP_SIZE 64
#define BAND_HALO 2
#define BAND_WIDTH (GROUP_SIZE - 2 * BAND_HALO)

int bandColumn(void)
{
    return (int)(get_group_id(0) * BAND_WIDTH + get_local_id(0)) - BAND_HALO;
}

bool ownsBandColumn(int width)
{
    return get_local_id(0) >= BAND_HALO && get_local_id(0) < BAND_HALO + BAND_WIDTH && bandColumn() < width;
}

// The nearest row or column within first..last that has the same colours as `i`.
int clampToMosaic(int i, int first, int last)
{
    return i < first ? first + ((i - first) & 1) : i > last ? last - ((i - last) & 1) : i;
}

// Where a window reaches beyond the picture, it reads the picture mirrored about its first and last row or column,
// which are not repeated; so every sample keeps its colour. An index beyond the first is mirrored about it and then,
// in a picture narrower than the reach, about the last too, as the CPU's cores do. What still lies outside is the
// nearest sample of its colour.
int mirrorIntoMosaic(int i, int first, int last)
{
    if (i < first)
        i = 2 * first - i;
    if (i > last)
        i = 2 * last - i;
    return clamp(clampToMosaic(i, first, last), first, last);
}

int mirrorColumn(int x, int width)
{
    return mirrorIntoMosaic(x, 0, width - 1);
}

// Row y of a stripe whose first row is row `rowOffset` of a frame of `frameRows` rows.
int mirrorRow(int y, int rowOffset, int frameRows)
{
    return mirrorIntoMosaic(y, -rowOffset, frameRows - rowOffset - 1);
}

bool isOddSquare(int y, int x)
{
    return ((x + y) & 1) != 0;
}

// One plane of a stripe and of its two neighbours.
typedef struct {
    global const ushort* current;
    global const ushort* next;
    global const ushort* previous;
} PlaneWindow;

// Row `y`, counted from the current stripe's first, where each stripe has `rows` rows of `pitch` samples.
global const ushort* windowRow(PlaneWindow plane, int y, int rows, int pitch)
{
    if (y < 0)
        return plane.previous + (y + rows) * pitch;
    return y < rows ? plane.current + y * pitch : plane.next + (y - rows) * pitch;
}

void storePixel(global float* red, global float* green, global float* blue, int index, float3 pixel)
{
    red[index] = pixel.x;
    green[index] = pixel.y;
    blue[index] = pixel.z;
}

// Zeroes the rows of a stripe that lie below the frame.
void clearRowsOutside(global float* red, global float* green, global float* blue, int floatsPerRow, int rows,
                      int rowOffset, int frameRows)
{
    const int inside = clamp(frameRows - rowOffset, 0, rows);
    FOR_EACH_INDEX(i, (rows - inside) * floatsPerRow)
        storePixel(red, green, blue, inside * floatsPerRow + i, (float3)(0.0f));
}

// Keeps the weights defined where the picture is flat.
#define EPSILON 0x1p-23f

float blend(float2 values, float weightOfSecond)
{
    return values.x * (1.0f - weightOfSecond) + values.y * weightOfSecond;
}

// Mixes the estimates of two directions; the one with less activity counts for more.
float favourCalmer(float2 estimate, float2 activity)
{
    const float2 padded = activity + EPSILON;
    return blend(estimate, padded.x / (padded.y + padded.x));
}

// A pixel from its green and its differences, green less red and green less blue.
float3 fromDifferences(float green, float2 differences)
{
    return (float3)(green - differences.x, green, green - differences.y);
}

typedef struct {
    float black;
    float scale; // 1 / (white - black)
} Levels;

Levels makeLevels(float black, float white)
{
    const Levels levels = {black, 1.0f / (white - black)};
    return levels;
}

#define NORMALISE(code, levels) (((code) - (levels).black) * (levels).scale)
