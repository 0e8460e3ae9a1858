// One work item per output pixel.

float blockMean(__global const float* block, uint stride, uint width, uint height)
{
    float sum = 0.0f;
    for (uint y = 0; y < height; ++y) {
        for (uint x = 0; x < width; ++x)
            sum += block[y * stride + x];
    }
    return sum / ((float)width * (float)height);
}

__kernel void kernel_boxFilterCL(__global const float* srcR, __global const float* srcG, __global const float* srcB,
                                 uint srcR_type_offset, uint srcG_type_offset, uint srcB_type_offset,
                                 __global float* dstR, __global float* dstG, __global float* dstB,
                                 uint dstR_type_offset, uint dstG_type_offset, uint dstB_type_offset, uint dstWidth,
                                 uint dstHeight, uint scaledownWidth, uint scaledownHeight)
{
    const uint index = get_global_id(0);
    const uint x = index % dstWidth;
    const uint y = index / dstWidth;
    if (y >= dstHeight)
        return;

    const uint stride = dstWidth * scaledownWidth;
    const uint block = y * scaledownHeight * stride + x * scaledownWidth;
    dstR[dstR_type_offset + index] =
        blockMean(srcR + srcR_type_offset + block, stride, scaledownWidth, scaledownHeight);
    dstG[dstG_type_offset + index] =
        blockMean(srcG + srcG_type_offset + block, stride, scaledownWidth, scaledownHeight);
    dstB[dstB_type_offset + index] =
        blockMean(srcB + srcB_type_offset + block, stride, scaledownWidth, scaledownHeight);
}
