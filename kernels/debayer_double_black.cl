// The black fill of the standard and the high-quality method for the double-Bayer mosaic.
#include "debayer_common.cl"

kernel void DBRaw_DLMMSE_MakeBlack_kernel(int doubleWidth, int rows, global float* dstR, global float* dstG,
                                          global float* dstB, int rowOffset, int frameRows)
{
    clearRowsOutside(dstR, dstG, dstB, doubleWidth / 2, rows, rowOffset, frameRows);
}
