// Pillar-box black, the marker line and blanking, on planar float RGB. Areas are inclusive bounds (left, top, right,
// bottom) in frame pixels.

bool contains(int4 area, int x, int y)
{
    return x >= area.s0 && y >= area.s1 && x <= area.s2 && y <= area.s3;
}

int4 grow(int4 area, int margin)
{
    return (int4)(sub_sat(area.lo, (int2)(margin)), add_sat(area.hi, (int2)(margin)));
}

__kernel void kernel_paintPillarBlackAndMarkerCL(
    __global const float* srcR, __global const float* srcG, __global const float* srcB, uint srcR_type_offset,
    uint srcG_type_offset, uint srcB_type_offset, __global float* dstR, __global float* dstG, __global float* dstB,
    uint dstR_type_offset, uint dstG_type_offset, uint dstB_type_offset, uint frameWidth, uint dataHeight,
    uint frameOffsetLines, uint enablePillarBlack, uint enableMarkerLine, uint enableBlanking, int4 effectiveArea,
    int4 markerArea, int markerThickness, float markerIntensity, float blankingCoef)
{
    const uint i = get_global_id(0);
    if (i / frameWidth >= dataHeight)
        return;
    const int x = i % frameWidth, y = frameOffsetLines + i / frameWidth;
    const bool outsideMarker = !contains(markerArea, x, y);

    float3 rgb = (float3)(srcR[srcR_type_offset + i], srcG[srcG_type_offset + i], srcB[srcB_type_offset + i]);
    if (enableMarkerLine && outsideMarker && contains(grow(markerArea, markerThickness), x, y)) {
        rgb = (float3)(markerIntensity);
    } else if (y >= effectiveArea.s1 && y <= effectiveArea.s3) {
        if (enablePillarBlack && !contains(effectiveArea, x, y))
            rgb = (float3)(0.0f);
        else if (enableBlanking && outsideMarker)
            rgb = fmin(rgb, (float3)(1.0f)) * blankingCoef;
    }
    dstR[dstR_type_offset + i] = rgb.x;
    dstG[dstG_type_offset + i] = rgb.y;
    dstB[dstB_type_offset + i] = rgb.z;
}
