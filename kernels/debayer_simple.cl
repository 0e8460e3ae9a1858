// The cheapest demosaics: repeated samples, or bilinear interpolation in integers. None reads outside its stripe.

float norm(uint code, uint black, uint white)
{
    return (float)((int)code - (int)black) / (float)((int)white - (int)black);
}

#define SIMPLE_PARAMETERS                                                                                              \
    global const ushort *inputR, global const ushort *inputG, global const ushort *inputB, global float *outputR,      \
        global float *outputG, global float *outputB

kernel void kernel_simple_debayer_double(SIMPLE_PARAMETERS, uint width, uint height, uint src_pixel_offset,
                                         uint dst_pixel_offset, uint in_black, uint in_white, uint real_items)
{
    const uint id = get_global_id(0);
    if (id >= real_items)
        return;
    const uint s = id + src_pixel_offset, d = id + dst_pixel_offset;
    const uint site = s / width / 2 * width + s % width;
    outputR[d] = norm(inputR[site], in_black, in_white);
    outputG[d] = norm(inputG[s], in_black, in_white);
    outputB[d] = norm(inputB[site], in_black, in_white);
}

// The mean of a red or blue plane's samples in two rows and two columns, which need not be distinct.
uint meanOfSites(global const ushort* plane, uint pitch, uint2 rows, uint2 columns)
{
    global const ushort* upper = plane + rows.x * pitch;
    global const ushort* lower = plane + rows.y * pitch;
    return (upper[columns.x] + upper[columns.y] + lower[columns.x] + lower[columns.y]) / 4;
}

// The position nearest to `i` that has a neighbour on each side, after its lower and before its upper neighbour. Of
// only two positions, the second has the first on both sides.
uint3 innerPosition(uint i, uint count)
{
    const uint inner = max(min(i, count - 2), 1u);
    return (uint3)(inner - 1, inner, inner + 1 < count ? inner + 1 : inner - 1);
}

// The plane rows or columns of the sites of this parity: the position's own, or its neighbours'.
uint2 sitesAround(uint3 position, uint parity)
{
    return ((position.y & 1) == parity ? position.yy : position.xz) / 2u;
}

// `src_pixel_offset` is the green plane's offset in bytes.
kernel void kernel_simple_debayer_single(SIMPLE_PARAMETERS, uint width, uint height, uint src_pixel_offset,
                                         uint dst_pixel_offset, uint in_black, uint in_white, uint real_items)
{
    const uint id = get_global_id(0);
    if (id >= real_items)
        return;
    global const ushort* reds = inputR + src_pixel_offset / 4;
    global const ushort* greens = inputG + src_pixel_offset / 2;
    global const ushort* blues = inputB + src_pixel_offset / 4;

    // With an item for each pixel this is one turn; with one for each column, a turn for each row.
    for (uint pixel = id; pixel < width * height; pixel += real_items) {
        const uint3 v = innerPosition(pixel / width, height);
        const uint3 h = innerPosition(pixel % width, width & ~1u); // An odd last column has no red or blue.
        global const ushort* row = greens + v.y / 2 * width;
        uint green = row[h.y];
        if (((v.y + h.y) & 1) == 0)
            green = (row[h.x] + row[h.z] + greens[v.x / 2 * width + h.y] + greens[v.z / 2 * width + h.y]) / 4;
        const uint red = meanOfSites(reds, width / 2, sitesAround(v, 0), sitesAround(h, 0));
        const uint blue = meanOfSites(blues, width / 2, sitesAround(v, 1), sitesAround(h, 1));

        outputR[dst_pixel_offset + pixel] = norm(red, in_black, in_white);
        outputG[dst_pixel_offset + pixel] = norm(green, in_black, in_white);
        outputB[dst_pixel_offset + pixel] = norm(blue, in_black, in_white);
    }
}

void fillBlock(global float* corner, uint width, float value)
{
    corner[0] = corner[1] = corner[width] = corner[width + 1] = value;
}

// Each green fills two rows of its column, and each red or blue a block of 2 x 2.
kernel void kernel_hfr_debayer(SIMPLE_PARAMETERS, uint input_offsetR, uint input_offsetG, uint input_offsetB,
                               uint output_offsetR, uint output_offsetG, uint output_offsetB, uint width, uint in_black,
                               uint in_white, uint real_items)
{
    const uint i = get_global_id(0);
    if (i < real_items) {
        global float* green = outputG + output_offsetG + i / width * 2 * width + i % width;
        green[0] = green[width] = norm(inputG[input_offsetG + i], in_black, in_white);
    }
    if (i < real_items / 2) {
        const uint corner = i / (width / 2) * 2 * width + i % (width / 2) * 2;
        fillBlock(outputR + output_offsetR + corner, width, norm(inputR[input_offsetR + i], in_black, in_white));
        fillBlock(outputB + output_offsetB + corner, width, norm(inputB[input_offsetB + i], in_black, in_white));
    }
}
