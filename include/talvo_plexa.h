/// Talvo Plexa: develops camera-raw video frames and adjusts the colour of developed pictures.
///
/// Three handle classes share one engine:
///   TalvoPlexa          develops frames into linear RGB.
///   TalvoPlexaInternal  the same, plus free sizes, markers, a colour chain and more output formats.
///   ColorAdjustment     resizes and converts pictures that are already developed.
///
/// A host reads its clips itself and hands over one compressed frame at a time:
///   1. create() a handle, and fill a zeroed control structure for the clip and the wanted output;
///   2. getAttribute() tells how large the output planes must be;
///   3. initialize() acquires all the memory, threads and OpenCL objects that frames will need;
///   4. develop() each frame, calling setters between frames as needed;
///   5. deinitialize() to use the handle for another configuration, or destroy() it.
///
/// Rules that hold everywhere:
///   - An operation that returns `int` returns a RESULT, and getLastError() then says what went wrong (a few failures
///     have no text, and leave the previous one). No exception leaves the library, and a failure leaves the handle
///     usable.
///   - A handle serves one thread at a time. Different handles may run concurrently.
///   - Control structures are copied during the call. Only the tables that a PlexaControlColorConv points to are
///     referenced afterwards.
///   - Sizes are in bytes, dimensions in pixels, temperatures in kelvin. Matrices are row-major and multiply column
///     vectors (R, G, B).
///   - OpenCL objects (cl_device_id, cl_context, cl_mem) travel as void*, so no OpenCL header is needed.
///
/// The layout of every structure and the order of TalvoPlexa's virtual operations are the binary interface.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TALVO_PLEXA_API __attribute__((visibility("default")))
#else
#define TALVO_PLEXA_API
#endif

namespace talvo_plexa {

// Enumerations ---------------------------------------------------------------------------------------------------

/// What operations return.
enum RESULT : int32_t {
    RESULT_OK = 0,
    RESULT_OPENCL_ERROR = -1,       ///< No OpenCL runtime, no suitable GPU, or an OpenCL call failed.
    RESULT_OUT_OF_MEMORY = -2,      ///< Host memory ran out.
    RESULT_OPENCL_ALLOC_ERROR = -3, ///< Device memory ran out.
    RESULT_INVALID_BITSTREAM = -4,  ///< A damaged frame, one of another type, or a group and size that name no type.
    RESULT_INVALID_PARAMETER = -5,  ///< A null pointer, a bad value or combination, or a buffer of the wrong size.
    RESULT_INVALID_STATE = -6,      ///< Calls in the wrong order, or one that this configuration does not allow.
    RESULT_NOT_IDENTIFIABLE = -30,  ///< The answer needs the clip's metadata, or the feature asked for is absent.
    RESULT_NOT_SUPPORTED_YET = -90, ///< A stage does not support the request.
    RESULT_INTERNAL_ERROR = -99,    ///< Any other failure.
};

/// The recording format of a clip: camera family, codestream (RAW or ZELT) and picture size.
enum BITSTREAM_TYPE : uint32_t {
    KA9RAW_BITSTREAM = 0,
    KA9RAW_BITSTREAM_HFR = 1,
    KB7RAW_BITSTREAM = 16,
    KB7RAW_BITSTREAM_2K = 17,
    KC3RAW_BITSTREAM = 32,
    KC3RAW_BITSTREAM_2K = 33,
    KD2RAW_BITSTREAM = 48,
    KD2RAW_BITSTREAM_2K = 49,
    KB7_ZELT_BITSTREAM_4K = 64,
    KB7_ZELT_BITSTREAM_2K = 65,
    KC3_ZELT_BITSTREAM_4K = 80,
    KC3_ZELT_BITSTREAM_2K = 81,
    MZ_RAW_BITSTREAM_4K_16_9 = 96,
    MZ_ZELT_BITSTREAM_4K_16_9 = 97,
    MZ_RAW_BITSTREAM_4K_17_9 = 112,
    MZ_ZELT_BITSTREAM_4K_17_9 = 113,
    MZ_ZELT_BITSTREAM_4K_239_1 = 117,
    MZ_ZELT_BITSTREAM_4K_4_3 = 129,
    MZ_ZELT_BITSTREAM_4K_6_5 = 145,
    MZ_ZELT_BITSTREAM_6K_239_1 = 161,
    MZ_ZELT_BITSTREAM_6K_17_9 = 177,
    MZ_ZELT_BITSTREAM_6K_16_9 = 193,
    MZ_ZELT_BITSTREAM_6K_185_1 = 209,
    MZ_ZELT_BITSTREAM_6K_3_2 = 241,
    TM4_ZELT_BITSTREAM_5_4K_16_9 = 257,
    TM4_ZELT_BITSTREAM_5_8K_17_9 = 273,
    TM4_ZELT_BITSTREAM_5_8K_6_5 = 289,
    TM4_ZELT_BITSTREAM_7_6K_16_9 = 305,
    TM4_ZELT_BITSTREAM_8_2K_17_9 = 321,
    TM4_ZELT_BITSTREAM_8_6K_3_2 = 337,
    TM4_ZELT_BITSTREAM_5_8K_4_3 = 353,
    TM4_ZELT_BITSTREAM_8_2K_239_1 = 369,
    TM4_ZELT_BITSTREAM_5_5K_239_1 = 385,
    TM4_ZELT_BITSTREAM_8_1K_16_9 = 401,
    TM4_ZELT_BITSTREAM_8_6K_17_9 = 417,
    PLW_ZELT_BITSTREAM_5_8K_16_9 = 513,
    PLW_ZELT_BITSTREAM_8_6K_16_9 = 529,
    PLW_ZELT_BITSTREAM_5_8K_17_9 = 545,
    PLW_ZELT_BITSTREAM_8_6K_17_9 = 561,
    PLW_ZELT_BITSTREAM_6K_17_9 = 577,
    PLW_ZELT_BITSTREAM_4K_17_9 = 593,
    PLW_ZELT_BITSTREAM_6K_16_9 = 609,
    PLW_ZELT_BITSTREAM_4K_4_3 = 625,
    PLW_ZELT_BITSTREAM_3_8K_16_9 = 626,
    PLW_ZELT_BITSTREAM_5_8K_6_5 = 627,
    PLW_ZELT_BITSTREAM_1_9K_16_9 = 628,
    YT41_ZELT_BITSTREAM = 769, ///< Has no fixed size: initialise it by group and image size.
    GRELL_ZELT_BITSTREAM_QFHD = 61440,
    GRELL_ZELT_BITSTREAM_HD = 61441,
};

/// A camera family and codestream. Together with an ImageSizeInfo it names a BITSTREAM_TYPE.
enum BITSTREAM_GROUP : uint32_t {
    BITSTREAM_KA9 = 0,
    BITSTREAM_KA9_HFR = 1,
    BITSTREAM_KB7_RAW = 2,
    BITSTREAM_KB7_ZELT = 3,
    BITSTREAM_KC3_RAW = 4,
    BITSTREAM_KC3_ZELT = 5,
    BITSTREAM_KD2 = 6,
    BITSTREAM_MZ_RAW = 7,
    BITSTREAM_MZ_ZELT = 8,
    BITSTREAM_TM4 = 9,
    BITSTREAM_WD = 10, ///< The PLW family.
    BITSTREAM_YT41 = 11,
    BITSTREAM_GRELL = 61440, ///< Not accepted in a PlexaControl6: name the type, or use a PlexaControlEx3.
};

/// The size of the output. Not every camera family offers every one; getAttribute() tells.
///
/// A plain raster crops the picture to its own aspect; an ENTIRE raster shows all of it, between black bars. DSQ130
/// and DSQ200 stretch an anamorphic picture by 1.3 or 2.0 and crop it to 2.39:1. Names that end in P give the whole
/// coded frame, with the fringe around the active picture, and so are slightly larger than their nominal size (but for
/// QKP of KB7, KC3 and KD2). MZ, TM4, PLW, YT41 and GRELL lack those, DSQ130, 4K_1K, 1K, HK and QK. The 2K and HD types
/// lack SIXTEENTH and, at standard quality, FREE sizes as small; they reach the 4K and QFHD rasters only with a
/// PlexaControlResizer.
enum OUTPUT_RESOLUTION : uint32_t {
    OUTPUT_REZ_FULL = 256, ///< The active picture at its own size,
    OUTPUT_REZ_HALF = 512, ///< and reduced. At standard quality these decode only a part of the frame.
    OUTPUT_REZ_QUATER = 768,
    OUTPUT_REZ_EIGHTH = 1024,
    OUTPUT_REZ_SIXTEENTH = 1280,
    /// 8192 x 4320, by double-resolution demosaicing. Like the next three, for KA9RAW_BITSTREAM only.
    OUTPUT_REZ_8K = 4352,
    OUTPUT_REZ_UHDTV = 4608, ///< 7680 x 4320
    OUTPUT_REZ_8K_2K = 8448, ///< 8192 x 2160, stretched by 2.0
    OUTPUT_REZ_6K = 12544,   ///< 6144 x 3240
    OUTPUT_REZ_4KP = 20480,
    OUTPUT_REZ_4K = 20736, ///< 4096 x 2160
    OUTPUT_REZ_4K_ENTIRE = 20752,
    OUTPUT_REZ_4K_DSQ200 = 20800,
    OUTPUT_REZ_QFHD = 20992, ///< 3840 x 2160
    OUTPUT_REZ_QFHD_ENTIRE = 21008,
    OUTPUT_REZ_QFHD_DSQ130 = 21024,
    OUTPUT_REZ_QFHD_DSQ200 = 21056,
    OUTPUT_REZ_4K_1K = 24832, ///< 4096 x 1080, stretched by 2.0
    OUTPUT_REZ_2KP = 28672,
    OUTPUT_REZ_2K = 28928, ///< 2048 x 1080
    OUTPUT_REZ_2K_ENTIRE = 28944,
    OUTPUT_REZ_2K_DSQ200 = 28992,
    OUTPUT_REZ_HD = 29184, ///< 1920 x 1080
    OUTPUT_REZ_HD_ENTIRE = 29200,
    OUTPUT_REZ_HD_DSQ130 = 29216,
    OUTPUT_REZ_HD_DSQ200 = 29248,
    OUTPUT_REZ_1KP = 32768,
    OUTPUT_REZ_1K = 33024, ///< 1024 x 540
    OUTPUT_REZ_HKP = 36864,
    OUTPUT_REZ_HK = 37120, ///< 512 x 270
    OUTPUT_REZ_QKP = 40960,
    OUTPUT_REZ_QK = 41216,        ///< 256 x 135
    OUTPUT_REZ_FREE = 61441,      ///< The size given in a PlexaControlResizer.
    OUTPUT_REZ_EX_8K_DCI = 61696, ///< 8192 x 4320, by resizing
    OUTPUT_REZ_EX_8K_UHD = 61952, ///< 7680 x 4320, by resizing
};

/// Other values act as standard quality.
enum DEBAYER_QUALITY : uint32_t {
    DEBAYER_STANDARD_QUALITY = 0, ///< Fast; decodes no more detail than the output size needs.
    /// Always decodes in full. For FULL, HALF, FREE, EX_8K and the HD to 4K rasters; 2KP only for the 2K types, and
    /// KA9RAW_BITSTREAM_HFR only at HALF, FREE and the HD and 2K rasters.
    DEBAYER_HIGH_QUALITY = 1,
};

/// How the camera was white-balanced, from the clip's metadata. AUTO, HOLD and ONEPUSH use the 5500 K matrix.
/// KA9, KB7 and KC3 accept only PRESET and UNDEFINED, GRELL accepts all, the other families all but UNDEFINED.
enum WHITE_BALANCE_MODE : uint32_t {
    WB_MODE_PRESET = 0,
    WB_MODE_AUTO = 1,
    WB_MODE_HOLD = 2,
    WB_MODE_ONEPUSH = 3,
    WB_MODE_UNDEFINED = 255,
};

/// The corner of the picture that comes first in the output. Other values mirror nothing.
enum ORIGIN : uint32_t {
    ORIGIN_TOP_LEFT = 0,
    ORIGIN_BOTTOM_LEFT = 1,
    ORIGIN_TOP_RIGHT = 2,
    ORIGIN_BOTTOM_RIGHT = 3,
};

/// Where the work runs. Other values mean the CPU.
enum DEVICE_MODE : uint32_t {
    DEVICE_MODE_CPU = 0,
    /// The control's `opencl_device`, or silently the CPU if that device is unsuitable (see isDeviceSupported()).
    /// Without a device the library picks a GPU, and fails with RESULT_OPENCL_ERROR if none is suitable.
    DEVICE_MODE_OPENCL = 1,
    DEVICE_MODE_METAL = 2, ///< Not available on this platform: RESULT_INVALID_PARAMETER.
};

/// What the addresses of a PlexaBuffer are. The GPU types need the control's `opencl_device` and `opencl_context`,
/// and a device that the library works on: on the CPU, initialize() fails with RESULT_INTERNAL_ERROR. The library uses
/// command queues of its own, so the host must have finished its work on an object before it passes it.
enum BUFFER_TYPE : uint32_t {
    BUFFER_TYPE_HOST = 0,       ///< Host pointers.
    BUFFER_TYPE_GPU_BUFFER = 1, ///< One cl_mem buffer per plane.
    /// For output only: one cl_mem 2D image per plane. The plane's bytes are copied unconverted, so the image must have
    /// the width and height that getAttribute() gives, and texels of size / width / height bytes. Formats without a
    /// texel of that size (packed 16-bit RGB, v210) cannot be written to images.
    BUFFER_TYPE_GPU_IMAGE = 2,
};

/// The output of a development without a PlexaControlColorConv: linear light, in native byte order.
/// In the 16-bit formats black is 512 and white 4608. Other values act as planar 16-bit.
enum OUTPUT_FORMAT : uint32_t {
    OUTPUT_FORMAT_RGB_U16_PLANAR = 0,  ///< Planes R, G, B.
    OUTPUT_FORMAT_RGB_U16_PACKED = 1,  ///< One plane, 6 bytes a pixel.
    OUTPUT_FORMAT_RGBA_U16_PACKED = 2, ///< One plane, 8 bytes a pixel; alpha is opaque.
    OUTPUT_FORMAT_RGB_F32_PLANAR = 3,  ///< Planes R, G, B; 0.0 is camera code 512 and 1.0 is code 6023.
};

/// The pixel formats of a PlexaControlColorConv, each usable as input, output or both. Other values act as RGB_F32.
/// Alpha is ignored in the input and opaque in the output.
///
/// A device converts YCbCr and packed input four pixels at a time, and refuses some uses of them at a width that is no
/// multiple of 4; the CPU has no such limit.
enum COLOR_FORMAT : uint32_t {
    COLOR_FORMAT_RGB_F32 = 0,    ///< In, out. Planes R, G, B of floats.
    COLOR_FORMAT_RGB_U16 = 1,    ///< In, out. Planes R, G, B.
    COLOR_FORMAT_RGBA_U8 = 2,    ///< Out. One plane.
    COLOR_FORMAT_RGB_F16 = 3,    ///< Out. Planes R, G, B of half floats.
    COLOR_FORMAT_BGRA_F32 = 4,   ///< Out. One plane.
    COLOR_FORMAT_BGRA_U8 = 5,    ///< Out. One plane.
    COLOR_FORMAT_YUV444_U16 = 6, ///< Out. Planes Y, U, V.
    /// Out. 10-bit RGB in one big-endian word a pixel. The width must be a multiple of 64, and a host plane must be
    /// aligned to 256 bytes.
    COLOR_FORMAT_R210 = 7,
    /// In, out. 10-bit 4:2:2; rows are padded to 48 pixels (128 bytes), and so is the width that getAttribute() gives.
    /// Output writes 0 into the fields of the padding.
    COLOR_FORMAT_V210 = 8,
    COLOR_FORMAT_YUV422_U16 = 9, ///< In, out. Planes Y, U, V, the last two of half the width.
    COLOR_FORMAT_AYUV_U16 = 10,  ///< In. One plane of A, Y, U, V, each a 10-bit code in the upper bits.
    /// In. 10-bit RGB in one big-endian word a pixel. Its levels are given in the video range: 64 and 940 mean the
    /// codes 0 and 1023.
    COLOR_FORMAT_R10K = 11,
    /// In. One plane of big-endian A, R, G, B, of which the upper 10 bits are read. Levels as for R10K.
    COLOR_FORMAT_ARGB_U16 = 12,
    /// In. A Y plane and a plane of U, V pairs; pass the latter as both plane 1 and plane 2. The width must be even.
    COLOR_FORMAT_YUV422_U16_SEMIPLANAR = 13,
};

/// The ingredients of a control's `process_mode`: one camera-matrix choice, to which switches may be added with `|`.
/// Bits 16 to 18 (1 to 5 force an OpenCL demosaic variant) and 24 to 28 (a left shift of the stripe height) are tuning
/// aids that announce themselves on the standard error stream. Colour adjustment ignores the matrix choice.
enum PROCESS_MODE : uint32_t {
    PROCESS_MODE_PRESET_MATRIX = 0, ///< The 3200 K or the 5500 K matrix. KA9, KB7, KC3 and KD2 only.
    /// The matrix interpolated for the white balance, after the colour optimisation of families that have one
    /// (KA9, KB7, KC3, KD2 and GRELL).
    PROCESS_MODE_OPTIMIZED_MATRIX = 1,
    PROCESS_MODE_MATRIX = 17,            ///< The interpolated matrix alone.
    PROCESS_MODE_OPTIMIZED_NATIVE = 254, ///< The colour optimisation alone.
    PROCESS_MODE_NATIVE = 255,           ///< The camera's own colours.

    PROCESS_MODE_NO_OVERLAP = 1u << 20,      ///< OpenCL: one queue, so transfers do not overlap processing.
    PROCESS_MODE_NO_PIXEL_KERNEL = 1u << 21, ///< OpenCL: never convert colours one pixel per work item.
    PROCESS_MODE_NO_BOX_FILTER = 1u << 22,   ///< No power-of-two reduction ahead of the bicubic resizer.
    /// Fixed-ratio filters in place of the bicubic resizer; without effect when a PlexaControlResizer is given. They
    /// never enlarge, and a request that no ratio serves is refused. But developing to QFHD_ENTIRE, 4K_DSQ200,
    /// 2K_ENTIRE, 2K_DSQ200 or EX_8K gives a 4096 x 2160 crop if the decoded frame holds one: rely on getAttribute().
    /// MZ, TM4, PLW and YT41 frames keep the bicubic.
    PROCESS_MODE_FIXED_RATIO_RESIZER = 1u << 23,

    /// A whole value, to be used alone: deliver the decoded 16-bit mosaic of the stored frame as planes R, G, B.
    /// For a W x H frame G is W x H/2 and R and B are W/2 x H/2 (KA9: G is W x H, R and B are W x H/2). Needs
    /// OUTPUT_REZ_FULL, OUTPUT_FORMAT_RGB_U16_PLANAR, ORIGIN_TOP_LEFT, no images and neither optional control.
    PROCESS_MODE_DECODER_OUTPUT = 0x716D7463,
    /// Decoder output to which switches may be added,
    PROCESS_MODE_DECODER_OUTPUT_SHORT = 0x7463,
    /// such as this one: the coded frame, whose mirrored margins can make it larger than the stored one.
    PROCESS_MODE_CODED_SIZE = 1u << 19,
};

/// The first argument of the four colour-data functions.
constexpr uint32_t COLOR_DATA_GUARD = 0x54504C58;

// Controls -------------------------------------------------------------------------------------------------------

/// The picture sizes from a clip's metadata.
struct ImageSizeInfo {
    uint32_t width; ///< The stored frame.
    uint32_t height;
    uint32_t active_width; ///< The active picture in its middle.
    uint32_t active_height;
};

/// Development of a clip named by its type.
struct PlexaControl5 {
    uint32_t process_mode;       ///< See PROCESS_MODE.
    uint32_t bitstream_type;     ///< A BITSTREAM_TYPE.
    uint32_t output_resolution;  ///< An OUTPUT_RESOLUTION.
    uint32_t debayer_quality;    ///< A DEBAYER_QUALITY.
    uint32_t white_balance_mode; ///< A WHITE_BALANCE_MODE.
    uint32_t kelvin;             ///< The temperature the clip was shot for; chooses the camera matrix.
    uint32_t wl_kelvin;          ///< MZ and TM4: the temperature that chooses the WL matrix.
    float wl_weight;             ///< MZ and TM4: from 0.0 (the WL matrix alone) to 1.0 (the camera matrix alone).
    uint32_t output_format;      ///< An OUTPUT_FORMAT; a PlexaControlColorConv overrides it.
    uint32_t output_origin;      ///< An ORIGIN.
    uint32_t output_buffer_type; ///< A BUFFER_TYPE.
    uint32_t number_of_threads;  ///< Workers per stage, at most the logical processors; 0 means that many.
    uint32_t device_mode;        ///< A DEVICE_MODE.
    void* opencl_device;         ///< A cl_device_id, or null.
    void* opencl_context;        ///< A cl_context of that device, retained while initialised; or null.
};

/// Development of a clip named by its group and size, which MZ, TM4, PLW and YT41 clips need.
/// The other fields are those of PlexaControl5.
struct PlexaControl6 {
    uint32_t process_mode;
    uint32_t bitstream_group; ///< A BITSTREAM_GROUP.
    ImageSizeInfo image_size;
    uint32_t output_resolution;
    uint32_t debayer_quality;
    uint32_t white_balance_mode;
    uint32_t kelvin;
    uint32_t wl_kelvin;
    float wl_weight;
    uint32_t output_format;
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    uint32_t device_mode;
    void* opencl_device;
    void* opencl_context;
};

/// The oldest control of TalvoPlexaInternal: a PlexaControl5 whose `wl_kelvin` and `wl_weight` are both 0.
struct PlexaControlEx {
    uint32_t process_mode;
    uint32_t bitstream_type;
    uint32_t output_resolution;
    uint32_t debayer_quality;
    uint32_t white_balance_mode;
    uint32_t kelvin;
    uint32_t reserved; ///< Not read.
    uint32_t output_format;
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    bool device_mode; ///< True for OpenCL, false for the CPU.
    void* opencl_device;
    void* opencl_context;
};

/// PlexaControl5 for TalvoPlexaInternal.
struct PlexaControlEx2 {
    uint32_t process_mode;
    uint32_t bitstream_type;
    uint32_t output_resolution;
    uint32_t debayer_quality;
    uint32_t white_balance_mode;
    uint32_t kelvin;
    uint32_t wl_kelvin;
    float wl_weight;
    uint32_t output_format;
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    uint32_t device_mode;
    void* opencl_device;
    void* opencl_context;
};

/// PlexaControl6 for TalvoPlexaInternal; it also accepts BITSTREAM_GRELL.
struct PlexaControlEx3 {
    uint32_t process_mode;
    uint32_t bitstream_group;
    ImageSizeInfo image_size;
    uint32_t output_resolution;
    uint32_t debayer_quality;
    uint32_t white_balance_mode;
    uint32_t kelvin;
    uint32_t wl_kelvin;
    float wl_weight;
    uint32_t output_format;
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    uint32_t device_mode;
    void* opencl_device;
    void* opencl_context;
};

/// Colour adjustment. Fields without a comment are those of PlexaControl5.
struct ColorAdjControl2 {
    uint32_t process_mode;
    uint32_t input_resolution;  ///< A raster of OUTPUT_RESOLUTION, or OUTPUT_REZ_FREE.
    uint32_t input_buffer_type; ///< BUFFER_TYPE_HOST or BUFFER_TYPE_GPU_BUFFER.
    uint32_t output_resolution; ///< A raster without fringe, or OUTPUT_REZ_FREE.
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    uint32_t device_mode;
    void* opencl_device;
    void* opencl_context;
};

/// The older form of ColorAdjControl2.
struct ColorAdjControl {
    uint32_t process_mode;
    uint32_t input_resolution;
    uint32_t input_buffer_type;
    uint32_t output_resolution;
    uint32_t output_origin;
    uint32_t output_buffer_type;
    uint32_t number_of_threads;
    bool device_mode; ///< True for OpenCL, false for the CPU.
    void* opencl_device;
    void* opencl_context;
};

/// Optional geometry, in place of the stretch and crop that the output resolution implies. The picture is stretched,
/// cropped about its centre, and fitted into the output between black bars. A fit that covers no whole pixel of the
/// output is refused with RESULT_INVALID_PARAMETER.
struct PlexaControlResizer {
    uint32_t input_width; ///< Colour adjustment: the input size when `input_resolution` is OUTPUT_REZ_FREE.
    uint32_t input_height;
    uint32_t output_width; ///< The output size when `output_resolution` is OUTPUT_REZ_FREE.
    uint32_t output_height;
    uint32_t desqueeze_index;   ///< 0 to 6: a horizontal stretch of 1.0, 1.25, 1.3, 1.5, 1.65, 1.8 or 2.0.
    uint32_t crop_aspect_width; ///< The aspect to crop to; 0 in either keeps the whole picture.
    uint32_t crop_aspect_height;
    /// The aspect of a marker frame inside the picture, which needs a PlexaControlColorConv. There is no marker if
    /// either is 0, or if it is the picture's own aspect.
    uint32_t marker_aspect_width;
    uint32_t marker_aspect_height;
    uint32_t marker_thickness; ///< Of the line drawn around the frame.
    float marker_intensity;    ///< The line's grey value, 1.0 being white; 0.0 draws no line.
    float blanking_level;      ///< Darkens the picture outside the frame, from 0.0 (not at all) to 1.0 (black).
};

/// A colour chain. Pixels are normalised (input black 0.0, input white 1.0), pass the enabled stages in the order of
/// the fields, and are scaled to the output levels. In development the camera matrix comes just before the gains.
///
/// A table's entries are spread evenly from `in_min` to `in_max`, which must be finite and rising; input outside that
/// range is clamped.
///   - A 1D table has 65536 entries. A null `table_g` or `table_b` means `table_r`.
///   - A luminance table (`luty`) has as many, and holds the gain for all three channels at each BT.2020 luminance.
///   - A 3D table has size^3 entries (size 2 to 66) of four floats, R, G, B and one unused, at index
///     (r * size + g) * size + b, and is aligned to 16 bytes.
///
/// The tables stay the caller's and are read for every frame: keep them valid until deinitialize(), destroy() or a
/// setParameter() that succeeds.
struct PlexaControlColorConv {
    uint32_t input_format;  ///< A COLOR_FORMAT; colour adjustment only.
    uint32_t output_format; ///< A COLOR_FORMAT.
    /// The codes of 0.0 and 1.0 in the input, on the format's own scale (10 bits for V210, AYUV_U16, R10K and ARGB_U16,
    /// else 16); float input ignores them. A level above what the scale holds is refused: above 65535, and above 1023
    /// for V210, R10K and AYUV_U16. R10K and ARGB_U16 take them on the video scale, where 64 and 940 mean the codes 0
    /// and 1023: a level v stands for the code (v - 64) * 1023 / 876. ARGB_U16 takes levels up to 65535 on it, though
    /// its brightest sample, code 1023, is level 940: a white above 940 reads every sample below 1.0 (at levels 64 and
    /// 1816, code 1023 reads 0.5), and a black above 940 reads the whole picture below 0.0. In development the levels
    /// apply to the camera's samples, whose black is 512 and nominal white 4608. White must lie above black, here and
    /// in the output, whatever the output resolution.
    uint32_t in_black;
    uint32_t in_white;
    /// The codes written for 0.0 and 1.0, within the range of the output format (255, 1023 or 65535): a level beyond it
    /// is refused. Float output ignores them. White also tells the depth of YCbCr, on either side: neutral chroma is
    /// 128 for a white up to 255, 512 up to 1023, and else 32768; but AYUV_U16 input's is always 512.
    uint32_t out_black;
    uint32_t out_white;
    float yuv2rgb_matrix33[9]; ///< Applied to YCbCr input.
    float rgb2yuv_matrix33[9]; ///< Applied for YCbCr output.

    bool log2lin_lut1d_enable; ///< Log to linear, ahead of any resizing. Colour adjustment only.
    float* log2lin_lut1d_table_r;
    float* log2lin_lut1d_table_g;
    float* log2lin_lut1d_table_b;
    float log2lin_lut1d_in_min;
    float log2lin_lut1d_in_max;

    bool input_luty_enable; ///< Input luminance curve.
    float* input_luty_table;
    float input_luty_in_min;
    float input_luty_in_max;

    bool input_lut1d_enable; ///< Input curves.
    float* input_lut1d_table_r;
    float* input_lut1d_table_g;
    float* input_lut1d_table_b;
    float input_lut1d_in_min;
    float input_lut1d_in_max;

    bool wb_gain_enable; ///< White-balance gains.
    float wb_gain_r;
    float wb_gain_g;
    float wb_gain_b;

    bool ict_matrix33_enable; ///< Input colour matrix.
    float ict_matrix33[9];

    bool lin2log_lut1d_enable; ///< Linear to log.
    float* lin2log_lut1d_table_r;
    float* lin2log_lut1d_table_g;
    float* lin2log_lut1d_table_b;
    float lin2log_lut1d_in_min;
    float lin2log_lut1d_in_max;

    bool ict_lut3d_enable; ///< Input cube, interpolated tetrahedrally.
    float* ict_lut3d_table;
    uint32_t ict_lut3d_size;
    float ict_lut3d_in_min;
    float ict_lut3d_in_max;

    bool ict_lut1d_enable; ///< Curves after the input cube.
    float* ict_lut1d_table_r;
    float* ict_lut1d_table_g;
    float* ict_lut1d_table_b;
    float ict_lut1d_in_min;
    float ict_lut1d_in_max;

    bool asccdl_enable; ///< ASC CDL. Slopes and saturation must not be negative, powers must be positive.
    float asccdl_norm;  ///< The value that the CDL treats as 1.0; not 0.
    float slope_r;
    float slope_g;
    float slope_b;
    float offset_r;
    float offset_g;
    float offset_b;
    float power_r;
    float power_g;
    float power_b;
    float sat;

    bool oct_lut1d_enable; ///< Output curves.
    float* oct_lut1d_table_r;
    float* oct_lut1d_table_g;
    float* oct_lut1d_table_b;
    float oct_lut1d_in_min;
    float oct_lut1d_in_max;

    bool oct_lut3d_enable; ///< Output cube, interpolated tetrahedrally.
    float* oct_lut3d_table;
    uint32_t oct_lut3d_size;
    float oct_lut3d_in_min;
    float oct_lut3d_in_max;

    bool hdr1_lut1d_enable; ///< First HDR curves.
    float* hdr1_lut1d_table_r;
    float* hdr1_lut1d_table_g;
    float* hdr1_lut1d_table_b;
    float hdr1_lut1d_in_min;
    float hdr1_lut1d_in_max;

    bool hdr_luty_enable; ///< HDR luminance curve.
    float* hdr_luty_table;
    float hdr_luty_in_min;
    float hdr_luty_in_max;

    bool hdr2_lut1d_enable; ///< Second HDR curves.
    float* hdr2_lut1d_table_r;
    float* hdr2_lut1d_table_g;
    float* hdr2_lut1d_table_b;
    float hdr2_lut1d_in_min;
    float hdr2_lut1d_in_max;
};

// Buffers and answers --------------------------------------------------------------------------------------------

/// The planes of one picture, or a compressed frame in plane 0. Rows follow each other without gaps. Host planes of a
/// picture must be aligned to 16 bytes (COLOR_FORMAT_R210 output: 256); a compressed frame need not be. The memory is
/// the caller's and is touched only during the call that receives it.
struct PlexaBuffer {
    void* address[3]; ///< See BUFFER_TYPE. Null for planes that the format lacks.
    uint32_t size[3]; ///< 0 for planes that the format lacks.
};

/// Where the picture lies inside the output, without its black bars. All four bounds are inclusive. It says nothing
/// about decoder output.
struct PictureArea {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};

/// What a configuration produces and costs. The entries of planes that the format lacks are 0.
struct PlexaAttribute2 {
    uint64_t host_memory_usage; ///< An estimate of what initialize() allocates.
    uint64_t gpu_memory_usage;  ///< The same on the OpenCL device.
    uint64_t gpu_memory_usage2; ///< Equal to `gpu_memory_usage`.
    uint32_t width[3];          ///< In pixels of the output, also for 4:2:2 chroma planes.
    uint32_t height[3];
    PictureArea picture_area[3];
    uint32_t size[3]; ///< The least size of each output plane. A row has size / height bytes.
};

/// The older form of PlexaAttribute2, for formats with a whole number of bytes per pixel.
struct PlexaAttribute {
    uint64_t host_memory_usage;
    uint64_t gpu_memory_usage;
    uint64_t gpu_memory_usage2;
    uint32_t width[3];
    uint32_t height[3];
    uint32_t bytes_per_pixel[3]; ///< A plane needs width * height * bytes_per_pixel bytes.
};

/// The colour optimisation of a camera family: a cube over camera codes, whose grid lines lie at the curve's points.
/// Both tables belong to the library and stay valid while it is loaded.
struct ColorOptLut3dInfo {
    uint32_t size;
    const uint16_t* curve; ///< `size` rising codes.
    const uint16_t* cube;  ///< size^3 entries of R, G, B, at index (r * size + g) * size + b.
};

// Handles --------------------------------------------------------------------------------------------------------

class TalvoPlexaImpl;

/// Develops frames into linear RGB.
///
/// Queries (the const operations, but for the two that ask about the running configuration) work whether or not the
/// handle is initialised, and do not disturb it. Setters act from the next frame on; they need an initialised handle
/// (else RESULT_INVALID_STATE), and a refused value leaves the old one in force.
class TALVO_PLEXA_API TalvoPlexa {
public:
    /// A new handle, or null if memory ran out.
    static TalvoPlexa* create();
    /// Releases the handle and all it holds. Null is ignored.
    static void destroy(TalvoPlexa* handle);

    /// Copies name the same instance: destroy exactly one of them, and use none afterwards.
    TalvoPlexa(const TalvoPlexa& other);
    TalvoPlexa& operator=(const TalvoPlexa& other);

    /// How many leading bytes of a ZELT frame develop() needs for this output, so that a preview can read less of the
    /// file. `bitstream` must hold the frame's first 128 bytes. RAW frames give RESULT_INVALID_STATE: they are always
    /// needed whole.
    virtual int getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, OUTPUT_RESOLUTION resolution,
                                 DEBAYER_QUALITY quality, unsigned int* size) const;
    /// The same from the frame's header alone. Without the clip's active size the count can be larger than needed.
    virtual int getBitstreamSize(const void* bitstream, OUTPUT_RESOLUTION resolution, DEBAYER_QUALITY quality,
                                 unsigned int* size) const;
    /// Identifies a frame from its first 16 bytes. MZ, GRELL, TM4 and PLW frames give RESULT_NOT_IDENTIFIABLE: use
    /// their group and the clip's metadata.
    virtual int getBitstreamType(const void* bitstream, unsigned int size, BITSTREAM_TYPE* type) const;
    /// The group of a frame, from its first 16 bytes.
    virtual int getBitstreamGroup(const void* bitstream, unsigned int size, BITSTREAM_GROUP* group) const;

    /// Whether the library would work on `device`. With DEVICE_MODE_OPENCL that is a cl_device_id, which must be a GPU
    /// of OpenCL 1.1 or later, not made by Intel, with images at least 16384 wide. DEVICE_MODE_METAL answers false;
    /// other modes are invalid.
    virtual int isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported) const;

    /// Checks a configuration and describes its output, without acquiring anything; `attribute` is written only on
    /// success. initialize() can still fail for lack of resources, or of the device that a BUFFER_TYPE needs.
    virtual int getAttribute(const PlexaControl6* control, PlexaAttribute* attribute) const;
    virtual int getAttribute(const PlexaControl5* control, PlexaAttribute* attribute) const;

    /// Acquires everything that frames need; workers inherit the calling thread's processor affinity. On failure
    /// nothing is held. An initialised handle answers RESULT_INVALID_STATE.
    virtual int initialize(const PlexaControl6* control);
    virtual int initialize(const PlexaControl5* control);
    virtual bool isInitialized() const;

    /// Develops one frame of the initialised type into `output`, whose planes must have at least the sizes that
    /// getAttribute() gives. All work, on a device too, is complete on return. After a failure the content of
    /// `output` is undefined, and the next frame is unaffected. A frame may have at most 4 bytes for each coded pixel
    /// (KA9, KB7, KC3 and KD2: 73,349,120 bytes).
    virtual int develop(const void* bitstream, unsigned int size, PlexaBuffer* output);

    /// Changes the camera-matrix choice and PROCESS_MODE_NO_PIXEL_KERNEL. The other switches keep the effect they had
    /// at initialize(), and decoder output can be neither entered nor left.
    virtual int setProcessMode(unsigned int processMode);
    /// The same as setWhiteBalance(kelvin, kelvin, 0, 0, mode, 0, 1.0f): another camera matrix, and no gains.
    virtual int setKelvin(unsigned int kelvin, WHITE_BALANCE_MODE mode);
    /// The same, keeping the current mode.
    virtual int setKelvin(unsigned int kelvin);
    /// Rebalances frames shot for the base temperature and tint to the target ones. Temperatures are clamped to
    /// 2000..15000 and tints to -3000..3000. `wlKelvin` and `wlWeight` are as in PlexaControl5. A failure of the device
    /// can leave the new gains in force with the old matrix: repeat the call.
    virtual int setWhiteBalance(unsigned int baseKelvin, unsigned int targetKelvin, int baseTint, int targetTint,
                                WHITE_BALANCE_MODE mode, unsigned int wlKelvin, float wlWeight);
    /// From -300 (soft) to 500 (sharp); 0, the initial value, leaves the picture alone. RESULT_NOT_IDENTIFIABLE
    /// unless isSharpnessSupported().
    virtual int setSharpness(int sharpness);
    /// True if the running configuration demosaics the full frame and its family is not KA9.
    virtual int isSharpnessSupported(bool* supported) const;
    /// True if the running configuration's family has a WL matrix (MZ and TM4).
    virtual int isWLmodeSupported(bool* supported) const;
    /// Mirrors the output. Decoder output cannot be mirrored: RESULT_INTERNAL_ERROR.
    virtual int setOutputOrigin(ORIGIN origin);

    /// Copies the text of the latest failure that had one, cut to `size` - 1 characters and terminated, and returns
    /// `buffer`. 256 bytes hold every text. Success does not clear it.
    virtual char* getLastError(char* buffer, size_t size) const;
    /// Copies the library's version in the same way.
    virtual char* getVersion(char* buffer, size_t size) const;

    /// Releases what initialize() acquired, if anything. The handle may then be initialised again.
    virtual void deinitialize();

private:
    TalvoPlexa();
    virtual ~TalvoPlexa();

    TalvoPlexaImpl* impl_;
};

/// Development with optional geometry and colour controls. Operations without a comment are those of TalvoPlexa.
class TALVO_PLEXA_API TalvoPlexaInternal {
public:
    static TalvoPlexaInternal* create();
    static void destroy(TalvoPlexaInternal* handle);

    TalvoPlexaInternal(const TalvoPlexaInternal&) = delete;
    TalvoPlexaInternal& operator=(const TalvoPlexaInternal& other);

    /// `resizer` and `colorConv` may be null.
    int initialize(const PlexaControlEx* control, const PlexaControlResizer* resizer,
                   const PlexaControlColorConv* colorConv);
    int initialize(const PlexaControlEx2* control, const PlexaControlResizer* resizer,
                   const PlexaControlColorConv* colorConv);
    int initialize(const PlexaControlEx3* control, const PlexaControlResizer* resizer,
                   const PlexaControlColorConv* colorConv);
    bool isInitialized() const;
    void deinitialize();

    int getAttribute(const PlexaControlEx* control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const;
    int getAttribute(const PlexaControlEx2* control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const;
    int getAttribute(const PlexaControlEx3* control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const;

    /// TalvoPlexa::develop() of the frame in plane 0 of `input`, which is always host memory.
    int process(PlexaBuffer* input, PlexaBuffer* output);

    int getBitstreamType(const void* bitstream, unsigned int size, int* type) const;
    int getBitstreamType(const void* bitstream, unsigned int size, BITSTREAM_TYPE* type) const;
    int getBitstreamGroup(const void* bitstream, unsigned int size, int* group) const;
    int getBitstreamGroup(const void* bitstream, unsigned int size, BITSTREAM_GROUP* group) const;
    /// `resolution` is an OUTPUT_RESOLUTION; for OUTPUT_REZ_FREE the whole frame is counted.
    int getBitstreamSize(const void* bitstream, int resolution, DEBAYER_QUALITY quality, unsigned int* size) const;
    int getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, int resolution, DEBAYER_QUALITY quality,
                         unsigned int* size) const;

    /// The same as isDeviceSupported(DEVICE_MODE_OPENCL, device, supported).
    int isDeviceSupported(void* device, bool* supported) const;
    int isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported) const;
    int isSharpnessSupported(bool* supported) const;
    int isWLmodeSupported(bool* supported) const;

    int setKelvin(unsigned int kelvin);
    int setKelvin(unsigned int kelvin, WHITE_BALANCE_MODE mode);
    int setWhiteBalance(unsigned int baseKelvin, unsigned int targetKelvin, int baseTint, int targetTint,
                        WHITE_BALANCE_MODE mode, unsigned int wlKelvin, float wlWeight);
    /// Sets the gains that the decoder applies to the camera's samples above black, or none if `valid` is false.
    /// They hold until the white balance next changes. Black is that of the first stage to read the samples: of
    /// initialize() for a demosaic or a rescale, and the colour chain's `in_black` in force where colour conversion
    /// reads them itself, as at a reduced decode that is not rescaled.
    int setWhiteBalanceGain(bool valid, float red, float green, float blue);
    int setProcessMode(unsigned int processMode);
    int setSharpness(int sharpness);
    /// Changes `marker_intensity` and `blanking_level`, neither of which may be negative. RESULT_INTERNAL_ERROR if the
    /// configuration has no marker.
    int setMarkerSetting(float intensity, float blanking);
    int setOutputOrigin(ORIGIN origin);
    /// Replaces the colour chain given to initialize() (RESULT_INVALID_STATE if none was). The formats cannot change.
    /// Stages other than colour conversion (demosaicing, resizing, 4:2:2 filtering) keep the levels of initialize(),
    /// so planar 4:2:2 output that began with an `out_white` of 1023 or less cannot go above it. Where colour
    /// conversion reads the decoded samples itself, the decoder's gains move to the new `in_black`. The levels are
    /// judged as initialize() judges them, even those that no stage reads.
    /// On failure the old chain stays in force, and no table of the refused one is referenced.
    int setParameter(const PlexaControlColorConv* colorConv);

    /// Times every stage from now on; each deinitialize() then writes a report to the standard error stream.
    int enableProfile();
    /// From the next initialize() on, writes the times of each frame's OpenCL commands to the standard error stream.
    int enableClProfile();
    /// Undoes enableClProfile(), from the next initialize() on.
    int disableClProfile();

    char* getLastError(char* buffer, size_t size) const;
    char* getVersion(char* buffer, size_t size) const;

private:
    TalvoPlexaInternal();
    ~TalvoPlexaInternal();

    TalvoPlexaImpl* impl_;
};

/// Resizes and converts developed pictures. Operations without a comment are those of TalvoPlexaInternal.
class TALVO_PLEXA_API ColorAdjustment {
public:
    static ColorAdjustment* create();
    static void destroy(ColorAdjustment* handle);

    ColorAdjustment(const ColorAdjustment&) = delete;
    ColorAdjustment& operator=(const ColorAdjustment& other);

    /// `resizer` may be null; `colorConv` is required.
    int initialize(const ColorAdjControl2* control, const PlexaControlResizer* resizer,
                   const PlexaControlColorConv* colorConv);
    int initialize(const ColorAdjControl* control, const PlexaControlColorConv* colorConv);
    int initialize(const ColorAdjControl* control, const PlexaControlResizer* resizer,
                   const PlexaControlColorConv* colorConv);
    bool isInitialized() const;
    void deinitialize();

    int getAttribute(const ColorAdjControl2* control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const;
    int getAttribute(const ColorAdjControl* control, const PlexaControlColorConv* colorConv,
                     PlexaAttribute2* attribute) const;
    int getAttribute(const ColorAdjControl* control, const PlexaControlColorConv* colorConv,
                     PlexaAttribute* attribute) const;
    int getAttribute(const ColorAdjControl* control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv, PlexaAttribute2* attribute) const;

    /// Converts one picture. Each input plane's size must be exactly its row bytes times the height; each output
    /// plane's at least what getAttribute() gives. The two must not overlap. All work is complete on return.
    int adjust(PlexaBuffer* input, PlexaBuffer* output);

    int setMarkerSetting(float intensity, float blanking);
    int setOutputOrigin(ORIGIN origin);
    int setParameter(const PlexaControlColorConv* colorConv);

    int enableProfile();
    int enableClProfile();
    int disableClProfile();

    char* getLastError(char* buffer, size_t size) const;
    char* getVersion(char* buffer, size_t size) const;

private:
    ColorAdjustment();
    ~ColorAdjustment();

    TalvoPlexaImpl* impl_;
};

} // namespace talvo_plexa

extern "C" {

/// TalvoPlexa::create() and TalvoPlexa::destroy(), for hosts that load the library at run time.
TALVO_PLEXA_API talvo_plexa::TalvoPlexa* createTalvoPlexa();
TALVO_PLEXA_API void destroyTalvoPlexa(talvo_plexa::TalvoPlexa* handle);

// Colour data, for hosts that develop decoder output themselves. These four need no handle, may run on any thread and
// write `out` only on success. `guard` must be COLOR_DATA_GUARD, else they answer RESULT_INVALID_PARAMETER.

/// The colour optimisation that `processMode` applies to `type`; RESULT_NOT_IDENTIFIABLE if it applies none.
TALVO_PLEXA_API int getTalvoPlexaColorOptLut3d(uint32_t guard, uint32_t processMode, talvo_plexa::BITSTREAM_TYPE type,
                                               talvo_plexa::ColorOptLut3dInfo* out);
/// The same for a group.
TALVO_PLEXA_API int getTalvoPlexaColorOptLut3dEx(uint32_t guard, uint32_t processMode,
                                                 talvo_plexa::BITSTREAM_GROUP group,
                                                 talvo_plexa::ColorOptLut3dInfo* out);

/// The matrix from camera RGB to the output gamut for a white balance (see TalvoPlexa::setWhiteBalance()).
/// `processMode` must choose a preset or an interpolated matrix. `frame` is null, or holds the first 48 bytes of a
/// frame whose own correction matrix is to be included.
TALVO_PLEXA_API int getTalvoPlexaGamutMatrix(uint32_t guard, uint32_t processMode, talvo_plexa::BITSTREAM_TYPE type,
                                             talvo_plexa::WHITE_BALANCE_MODE mode, uint32_t baseKelvin,
                                             uint32_t targetKelvin, uint32_t wlKelvin, float wlWeight, int32_t baseTint,
                                             int32_t targetTint, const void* frame, float out[9]);
/// The same for a group.
TALVO_PLEXA_API int getTalvoPlexaGamutMatrixEx(uint32_t guard, uint32_t processMode, talvo_plexa::BITSTREAM_GROUP group,
                                               talvo_plexa::WHITE_BALANCE_MODE mode, uint32_t baseKelvin,
                                               uint32_t targetKelvin, uint32_t wlKelvin, float wlWeight,
                                               int32_t baseTint, int32_t targetTint, const void* frame, float out[9]);

} // extern "C"
