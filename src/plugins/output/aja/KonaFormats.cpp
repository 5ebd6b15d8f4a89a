// Everything a user can choose on a board, as fixed tables; each device
// offers the rows its board supports.
#include "KonaFormats.h"

namespace AjaOutput {

using Device = ZolApp::VideoDevice;

// Builds the table of picture formats on the first call and hands out the same object after that,
// so references to its rows hold until the program's static objects are destroyed. Row order
// matters: buildFormatLists walks the table from the top and appends the rows the board can do, so
// a device's list keeps this order with gaps closed. On a board that could do just 1080p at 24 and
// 25 Hz, rows 4 and 5 here would become entries 0 and 1. Inserting or moving a row therefore
// shifts the indexes of the rows after it.
const std::vector<KonaVideoFormat>& mainVideoFormats()
{
    // Size and rate do not identify a row. 3840x2160 at 24 Hz appears four times, as p and psf and
    // each of those as Quad and plain, and Level A and Level B rows also differ just in text and
    // enumerator, so code that needs one exact row must compare the NTV2 format. The rate counts
    // whole frames: 1080i 50Hz carries 25.0 because two fields make one frame. It is also rounded,
    // 23.98 standing for 24000/1001. A Quad row gives the size of the whole picture, so
    // 4x1920x1080 is listed as 3840x2160.
    static const std::vector<KonaVideoFormat> table = {
        {1280, 720, 1.0f, 50.0f, "720p 50Hz", NTV2_FORMAT_720p_5000},
        {1280, 720, 1.0f, 59.94f, "720p 59.94Hz", NTV2_FORMAT_720p_5994},
        {1280, 720, 1.0f, 60.0f, "720p 60Hz", NTV2_FORMAT_720p_6000},
        {1920, 1080, 1.0f, 23.98f, "1080p 23.98Hz", NTV2_FORMAT_1080p_2398},
        {1920, 1080, 1.0f, 24.0f, "1080p 24Hz", NTV2_FORMAT_1080p_2400},
        {1920, 1080, 1.0f, 25.0f, "1080p 25Hz", NTV2_FORMAT_1080p_2500},
        {1920, 1080, 1.0f, 29.97f, "1080p 29.97Hz", NTV2_FORMAT_1080p_2997},
        {1920, 1080, 1.0f, 30.0f, "1080p 30Hz", NTV2_FORMAT_1080p_3000},
        {1920, 1080, 1.0f, 50.0f, "1080p 50Hz Level B", NTV2_FORMAT_1080p_5000_B},
        {1920, 1080, 1.0f, 59.94f, "1080p 59.94Hz Level B", NTV2_FORMAT_1080p_5994_B},
        {1920, 1080, 1.0f, 60.0f, "1080p 60Hz Level B", NTV2_FORMAT_1080p_6000_B},
        {1920, 1080, 1.0f, 50.0f, "1080p 50Hz Level A", NTV2_FORMAT_1080p_5000_A},
        {1920, 1080, 1.0f, 59.94f, "1080p 59.94Hz Level A", NTV2_FORMAT_1080p_5994_A},
        {1920, 1080, 1.0f, 60.0f, "1080p 60Hz Level A", NTV2_FORMAT_1080p_6000_A},
        {1920, 1080, 1.0f, 25.0f, "1080i 50Hz", NTV2_FORMAT_1080i_5000},
        {1920, 1080, 1.0f, 29.97f, "1080i 59.94Hz", NTV2_FORMAT_1080i_5994},
        {1920, 1080, 1.0f, 30.0f, "1080i 60Hz", NTV2_FORMAT_1080i_6000},
        {1920, 1080, 1.0f, 23.98f, "1080psf 23.98Hz", NTV2_FORMAT_1080psf_2398},
        {1920, 1080, 1.0f, 24.0f, "1080psf 24Hz", NTV2_FORMAT_1080psf_2400},
        {1920, 1080, 1.0f, 25.0f, "1080psf 25Hz", NTV2_FORMAT_1080psf_2500_2},
        {1920, 1080, 1.0f, 30.0f, "1080psf 30Hz", NTV2_FORMAT_1080psf_3000_2},
        {2048, 1080, 1.0f, 23.98f, "1080p (2048x1080) 2K DCI 23.98Hz", NTV2_FORMAT_1080p_2K_2398},
        {2048, 1080, 1.0f, 24.0f, "1080p (2048x1080) 2K DCI 24Hz", NTV2_FORMAT_1080p_2K_2400},
        {2048, 1080, 1.0f, 25.0f, "1080p (2048x1080) 2K DCI 25Hz", NTV2_FORMAT_1080p_2K_2500},
        {2048, 1080, 1.0f, 29.97f, "1080p (2048x1080) 2K DCI 29.97Hz", NTV2_FORMAT_1080p_2K_2997},
        {2048, 1080, 1.0f, 30.0f, "1080p (2048x1080) 2K DCI 30Hz", NTV2_FORMAT_1080p_2K_3000},
        {2048, 1080, 1.0f, 47.95f, "1080p (2048x1080) 2K DCI 47.95Hz Level A", NTV2_FORMAT_1080p_2K_4795_A},
        {2048, 1080, 1.0f, 48.0f, "1080p (2048x1080) 2K DCI 48Hz Level A", NTV2_FORMAT_1080p_2K_4800_A},
        {2048, 1080, 1.0f, 59.94f, "1080p (2048x1080) 2K DCI 59.94Hz Level A", NTV2_FORMAT_1080p_2K_5994_A},
        {2048, 1080, 1.0f, 60.0f, "1080p (2048x1080) 2K DCI 60Hz Level A", NTV2_FORMAT_1080p_2K_6000_A},
        {2048, 1080, 1.0f, 47.95f, "1080p (2048x1080) 2K DCI 47.95Hz Level B", NTV2_FORMAT_1080p_2K_4795_B},
        {2048, 1080, 1.0f, 48.0f, "1080p (2048x1080) 2K DCI 48Hz Level B", NTV2_FORMAT_1080p_2K_4800_B},
        {2048, 1080, 1.0f, 59.94f, "1080p (2048x1080) 2K DCI 59.94Hz Level B", NTV2_FORMAT_1080p_2K_5994_B},
        {2048, 1080, 1.0f, 60.0f, "1080p (2048x1080) 2K DCI 60Hz Level B", NTV2_FORMAT_1080p_2K_6000_B},
        {2048, 1080, 1.0f, 23.98f, "1080psf (2048x1080) 2K DCI 23.98Hz", NTV2_FORMAT_1080psf_2K_2398},
        {2048, 1080, 1.0f, 24.0f, "1080psf (2048x1080) 2K DCI 24Hz", NTV2_FORMAT_1080psf_2K_2400},
        {2048, 1080, 1.0f, 25.0f, "1080psf (2048x1080) 2K DCI 25Hz", NTV2_FORMAT_1080psf_2K_2500},
        {3840, 2160, 1.0f, 23.98f, "2160p (3840x2160) Quad 4K UHD 23.98Hz", NTV2_FORMAT_4x1920x1080p_2398},
        {3840, 2160, 1.0f, 24.0f, "2160p (3840x2160) Quad 4K UHD 24Hz", NTV2_FORMAT_4x1920x1080p_2400},
        {3840, 2160, 1.0f, 25.0f, "2160p (3840x2160) Quad 4K UHD 25Hz", NTV2_FORMAT_4x1920x1080p_2500},
        {3840, 2160, 1.0f, 29.97f, "2160p (3840x2160) Quad 4K UHD 29.97Hz", NTV2_FORMAT_4x1920x1080p_2997},
        {3840, 2160, 1.0f, 30.0f, "2160p (3840x2160) Quad 4K UHD 30Hz", NTV2_FORMAT_4x1920x1080p_3000},
        {3840, 2160, 1.0f, 50.0f, "2160p (3840x2160) Quad 4K UHD 50Hz Level A", NTV2_FORMAT_4x1920x1080p_5000},
        {3840, 2160, 1.0f, 59.94f, "2160p (3840x2160) Quad 4K UHD 59.94Hz Level A", NTV2_FORMAT_4x1920x1080p_5994},
        {3840, 2160, 1.0f, 60.0f, "2160p (3840x2160) Quad 4K UHD 60Hz Level A", NTV2_FORMAT_4x1920x1080p_6000},
        {3840, 2160, 1.0f, 50.0f, "2160p (3840x2160) Quad 4K UHD 50Hz Level B", NTV2_FORMAT_4x1920x1080p_5000_B},
        {3840, 2160, 1.0f, 59.94f, "2160p (3840x2160) Quad 4K UHD 59.94Hz Level B", NTV2_FORMAT_4x1920x1080p_5994_B},
        {3840, 2160, 1.0f, 60.0f, "2160p (3840x2160) Quad 4K UHD 60Hz Level B", NTV2_FORMAT_4x1920x1080p_6000_B},
        {3840, 2160, 1.0f, 23.98f, "2160psf (3840x2160) Quad 4K UHD 23.98Hz", NTV2_FORMAT_4x1920x1080psf_2398},
        {3840, 2160, 1.0f, 24.0f, "2160psf (3840x2160) Quad 4K UHD 24Hz", NTV2_FORMAT_4x1920x1080psf_2400},
        {3840, 2160, 1.0f, 25.0f, "2160psf (3840x2160) Quad 4K UHD 25Hz", NTV2_FORMAT_4x1920x1080psf_2500},
        {3840, 2160, 1.0f, 29.97f, "2160psf (3840x2160) Quad 4K UHD 29.97Hz", NTV2_FORMAT_4x1920x1080psf_2997},
        {3840, 2160, 1.0f, 30.0f, "2160psf (3840x2160) Quad 4K UHD 30Hz", NTV2_FORMAT_4x1920x1080psf_3000},
        {4096, 2160, 1.0f, 23.98f, "2160p (4096x2160) Quad 4K DCI 23.98Hz", NTV2_FORMAT_4x2048x1080p_2398},
        {4096, 2160, 1.0f, 24.0f, "2160p (4096x2160) Quad 4K DCI 24Hz", NTV2_FORMAT_4x2048x1080p_2400},
        {4096, 2160, 1.0f, 25.0f, "2160p (4096x2160) Quad 4K DCI 25Hz", NTV2_FORMAT_4x2048x1080p_2500},
        {4096, 2160, 1.0f, 29.97f, "2160p (4096x2160) Quad 4K DCI 29.97Hz", NTV2_FORMAT_4x2048x1080p_2997},
        {4096, 2160, 1.0f, 30.0f, "2160p (4096x2160) Quad 4K DCI 30Hz", NTV2_FORMAT_4x2048x1080p_3000},
        {4096, 2160, 1.0f, 47.95f, "2160p (4096x2160) Quad 4K DCI 47.95Hz Level A", NTV2_FORMAT_4x2048x1080p_4795},
        {4096, 2160, 1.0f, 48.0f, "2160p (4096x2160) Quad 4K DCI 48Hz Level A", NTV2_FORMAT_4x2048x1080p_4800},
        {4096, 2160, 1.0f, 50.0f, "2160p (4096x2160) Quad 4K DCI 50Hz Level A", NTV2_FORMAT_4x2048x1080p_5000},
        {4096, 2160, 1.0f, 59.94f, "2160p (4096x2160) Quad 4K DCI 59.94Hz Level A", NTV2_FORMAT_4x2048x1080p_5994},
        {4096, 2160, 1.0f, 60.0f, "2160p (4096x2160) Quad 4K DCI 60Hz Level A", NTV2_FORMAT_4x2048x1080p_6000},
        {4096, 2160, 1.0f, 47.95f, "2160p (4096x2160) Quad 4K DCI 47.95Hz Level B", NTV2_FORMAT_4x2048x1080p_4795_B},
        {4096, 2160, 1.0f, 48.0f, "2160p (4096x2160) Quad 4K DCI 48Hz Level B", NTV2_FORMAT_4x2048x1080p_4800_B},
        {4096, 2160, 1.0f, 50.0f, "2160p (4096x2160) Quad 4K DCI 50Hz Level B", NTV2_FORMAT_4x2048x1080p_5000_B},
        {4096, 2160, 1.0f, 59.94f, "2160p (4096x2160) Quad 4K DCI 59.94Hz Level B", NTV2_FORMAT_4x2048x1080p_5994_B},
        {4096, 2160, 1.0f, 60.0f, "2160p (4096x2160) Quad 4K DCI 60Hz Level B", NTV2_FORMAT_4x2048x1080p_6000_B},
        {4096, 2160, 1.0f, 119.88f, "2160p (4096x2160) Quad 4K DCI 119.88Hz", NTV2_FORMAT_4x2048x1080p_11988},
        {4096, 2160, 1.0f, 120.0f, "2160p (4096x2160) Quad 4K DCI 120Hz", NTV2_FORMAT_4x2048x1080p_12000},
        {4096, 2160, 1.0f, 23.98f, "2160psf (4096x2160) Quad 4K DCI 23.98Hz", NTV2_FORMAT_4x2048x1080psf_2398},
        {4096, 2160, 1.0f, 24.0f, "2160psf (4096x2160) Quad 4K DCI 24Hz", NTV2_FORMAT_4x2048x1080psf_2400},
        {4096, 2160, 1.0f, 25.0f, "2160psf (4096x2160) Quad 4K DCI 25Hz", NTV2_FORMAT_4x2048x1080psf_2500},
        {4096, 2160, 1.0f, 29.97f, "2160psf (4096x2160) Quad 4K DCI 29.97Hz", NTV2_FORMAT_4x2048x1080psf_2997},
        {4096, 2160, 1.0f, 30.0f, "2160psf (4096x2160) Quad 4K DCI 30Hz", NTV2_FORMAT_4x2048x1080psf_3000},
        {3840, 2160, 1.0f, 23.98f, "2160p (3840x2160) 4K UHD 23.98Hz", NTV2_FORMAT_3840x2160p_2398},
        {3840, 2160, 1.0f, 24.0f, "2160p (3840x2160) 4K UHD 24Hz", NTV2_FORMAT_3840x2160p_2400},
        {3840, 2160, 1.0f, 25.0f, "2160p (3840x2160) 4K UHD 25Hz", NTV2_FORMAT_3840x2160p_2500},
        {3840, 2160, 1.0f, 29.97f, "2160p (3840x2160) 4K UHD 29.97Hz", NTV2_FORMAT_3840x2160p_2997},
        {3840, 2160, 1.0f, 30.0f, "2160p (3840x2160) 4K UHD 30Hz", NTV2_FORMAT_3840x2160p_3000},
        {3840, 2160, 1.0f, 50.0f, "2160p (3840x2160) 4K UHD 50Hz Level A", NTV2_FORMAT_3840x2160p_5000},
        {3840, 2160, 1.0f, 59.94f, "2160p (3840x2160) 4K UHD 59.94Hz Level A", NTV2_FORMAT_3840x2160p_5994},
        {3840, 2160, 1.0f, 60.0f, "2160p (3840x2160) 4K UHD 60Hz Level A", NTV2_FORMAT_3840x2160p_6000},
        {3840, 2160, 1.0f, 50.0f, "2160p (3840x2160) 4K UHD 50Hz Level B", NTV2_FORMAT_3840x2160p_5000_B},
        {3840, 2160, 1.0f, 59.94f, "2160p (3840x2160) 4K UHD 59.94Hz Level B", NTV2_FORMAT_3840x2160p_5994_B},
        {3840, 2160, 1.0f, 60.0f, "2160p (3840x2160) 4K UHD 60Hz Level B", NTV2_FORMAT_3840x2160p_6000_B},
        {3840, 2160, 1.0f, 23.98f, "2160psf (3840x2160) 4K UHD 23.98Hz", NTV2_FORMAT_3840x2160psf_2398},
        {3840, 2160, 1.0f, 24.0f, "2160psf (3840x2160) 4K UHD 24Hz", NTV2_FORMAT_3840x2160psf_2400},
        {3840, 2160, 1.0f, 25.0f, "2160psf (3840x2160) 4K UHD 25Hz", NTV2_FORMAT_3840x2160psf_2500},
        {3840, 2160, 1.0f, 29.97f, "2160psf (3840x2160) 4K UHD 29.97Hz", NTV2_FORMAT_3840x2160psf_2997},
        {3840, 2160, 1.0f, 30.0f, "2160psf (3840x2160) 4K UHD 30Hz", NTV2_FORMAT_3840x2160psf_3000},
        {4096, 2160, 1.0f, 23.98f, "2160p (4096x2160) 4K DCI 23.98Hz", NTV2_FORMAT_4096x2160p_2398},
        {4096, 2160, 1.0f, 24.0f, "2160p (4096x2160) 4K DCI 24Hz", NTV2_FORMAT_4096x2160p_2400},
        {4096, 2160, 1.0f, 25.0f, "2160p (4096x2160) 4K DCI 25Hz", NTV2_FORMAT_4096x2160p_2500},
        {4096, 2160, 1.0f, 29.97f, "2160p (4096x2160) 4K DCI 29.97Hz", NTV2_FORMAT_4096x2160p_2997},
        {4096, 2160, 1.0f, 30.0f, "2160p (4096x2160) 4K DCI 30.00Hz", NTV2_FORMAT_4096x2160p_3000},
        {4096, 2160, 1.0f, 47.95f, "2160p (4096x2160) 4K DCI 47.95Hz Level A", NTV2_FORMAT_4096x2160p_4795},
        {4096, 2160, 1.0f, 48.0f, "2160p (4096x2160) 4K DCI 48.00Hz Level A", NTV2_FORMAT_4096x2160p_4800},
        {4096, 2160, 1.0f, 50.0f, "2160p (4096x2160) 4K DCI 50.00Hz Level A", NTV2_FORMAT_4096x2160p_5000},
        {4096, 2160, 1.0f, 59.94f, "2160p (4096x2160) 4K DCI 59.94Hz Level A", NTV2_FORMAT_4096x2160p_5994},
        {4096, 2160, 1.0f, 60.0f, "2160p (4096x2160) 4K DCI 60.00Hz Level A", NTV2_FORMAT_4096x2160p_6000},
        {4096, 2160, 1.0f, 119.88f, "2160p (4096x2160) 4K DCI 119.88Hz", NTV2_FORMAT_4096x2160p_11988},
        {4096, 2160, 1.0f, 120.0f, "2160p (4096x2160) 4K DCI 120Hz", NTV2_FORMAT_4096x2160p_12000},
        {4096, 2160, 1.0f, 47.95f, "2160p (4096x2160) 4K DCI 47.95Hz Level B", NTV2_FORMAT_4096x2160p_4795_B},
        {4096, 2160, 1.0f, 48.0f, "2160p (4096x2160) 4K DCI 48.00Hz Level B", NTV2_FORMAT_4096x2160p_4800_B},
        {4096, 2160, 1.0f, 50.0f, "2160p (4096x2160) 4K DCI 50.00Hz Level B", NTV2_FORMAT_4096x2160p_5000_B},
        {4096, 2160, 1.0f, 59.94f, "2160p (4096x2160) 4K DCI 59.94Hz Level B", NTV2_FORMAT_4096x2160p_5994_B},
        {4096, 2160, 1.0f, 60.0f, "2160p (4096x2160) 4K DCI 60.00Hz Level B", NTV2_FORMAT_4096x2160p_6000_B},
        {4096, 2160, 1.0f, 23.98f, "2160psf (4096x2160) 4K DCI 23.98Hz", NTV2_FORMAT_4096x2160psf_2398},
        {4096, 2160, 1.0f, 24.0f, "2160psf (4096x2160) 4K DCI 24Hz", NTV2_FORMAT_4096x2160psf_2400},
        {4096, 2160, 1.0f, 25.0f, "2160psf (4096x2160) 4K DCI 25Hz", NTV2_FORMAT_4096x2160psf_2500},
        {4096, 2160, 1.0f, 29.97f, "2160psf (4096x2160) 4K DCI 29.97Hz", NTV2_FORMAT_4096x2160psf_2997},
        {4096, 2160, 1.0f, 30.0f, "2160psf (4096x2160) 4K DCI 30.00Hz", NTV2_FORMAT_4096x2160psf_3000},
        {7680, 4320, 1.0f, 23.98f, "4320p (7680x4320) Quad 8K UHD 23.98Hz", NTV2_FORMAT_4x3840x2160p_2398},
        {7680, 4320, 1.0f, 24.0f, "4320p (7680x4320) Quad 8K UHD 24Hz", NTV2_FORMAT_4x3840x2160p_2400},
        {7680, 4320, 1.0f, 25.0f, "4320p (7680x4320) Quad 8K UHD 25Hz", NTV2_FORMAT_4x3840x2160p_2500},
        {7680, 4320, 1.0f, 29.97f, "4320p (7680x4320) Quad 8K UHD 29.97Hz", NTV2_FORMAT_4x3840x2160p_2997},
        {7680, 4320, 1.0f, 30.0f, "4320p (7680x4320) Quad 8K UHD 30Hz", NTV2_FORMAT_4x3840x2160p_3000},
        {7680, 4320, 1.0f, 50.0f, "4320p (7680x4320) Quad 8K UHD 50Hz Level A", NTV2_FORMAT_4x3840x2160p_5000},
        {7680, 4320, 1.0f, 59.94f, "4320p (7680x4320) Quad 8K UHD 59.94Hz Level A", NTV2_FORMAT_4x3840x2160p_5994},
        {7680, 4320, 1.0f, 60.0f, "4320p (7680x4320) Quad 8K UHD 60Hz Level A", NTV2_FORMAT_4x3840x2160p_6000},
        {7680, 4320, 1.0f, 50.0f, "4320p (7680x4320) Quad 8K UHD 50Hz Level B", NTV2_FORMAT_4x3840x2160p_5000_B},
        {7680, 4320, 1.0f, 59.94f, "4320p (7680x4320) Quad 8K UHD 59.94Hz Level B", NTV2_FORMAT_4x3840x2160p_5994_B},
        {7680, 4320, 1.0f, 60.0f, "4320p (7680x4320) Quad 8K UHD 60Hz Level B", NTV2_FORMAT_4x3840x2160p_6000_B},
        {8192, 4320, 1.0f, 23.98f, "4320p (8192x4320) Quad 8K DCI 23.98Hz", NTV2_FORMAT_4x4096x2160p_2398},
        {8192, 4320, 1.0f, 24.0f, "4320p (8192x4320) Quad 8K DCI 24Hz", NTV2_FORMAT_4x4096x2160p_2400},
        {8192, 4320, 1.0f, 25.0f, "4320p (8192x4320) Quad 8K DCI 25Hz", NTV2_FORMAT_4x4096x2160p_2500},
        {8192, 4320, 1.0f, 29.97f, "4320p (8192x4320) Quad 8K DCI 29.97Hz", NTV2_FORMAT_4x4096x2160p_2997},
        {8192, 4320, 1.0f, 30.0f, "4320p (8192x4320) Quad 8K DCI 30Hz", NTV2_FORMAT_4x4096x2160p_3000},
        {8192, 4320, 1.0f, 47.95f, "4320p (8192x4320) Quad 8K DCI 47.95Hz Level A", NTV2_FORMAT_4x4096x2160p_4795},
        {8192, 4320, 1.0f, 48.0f, "4320p (8192x4320) Quad 8K DCI 48Hz Level A", NTV2_FORMAT_4x4096x2160p_4800},
        {8192, 4320, 1.0f, 50.0f, "4320p (8192x4320) Quad 8K DCI 50Hz Level A", NTV2_FORMAT_4x4096x2160p_5000},
        {8192, 4320, 1.0f, 59.94f, "4320p (8192x4320) Quad 8K DCI 59.94Hz Level A", NTV2_FORMAT_4x4096x2160p_5994},
        {8192, 4320, 1.0f, 60.0f, "4320p (8192x4320) Quad 8K DCI 60Hz Level A", NTV2_FORMAT_4x4096x2160p_6000},
        {8192, 4320, 1.0f, 47.95f, "4320p (8192x4320) Quad 8K DCI 47.95Hz Level B", NTV2_FORMAT_4x4096x2160p_4795_B},
        {8192, 4320, 1.0f, 48.0f, "4320p (8192x4320) Quad 8K DCI 48Hz Level B", NTV2_FORMAT_4x4096x2160p_4800_B},
        {8192, 4320, 1.0f, 50.0f, "4320p (8192x4320) Quad 8K DCI 50Hz Level B", NTV2_FORMAT_4x4096x2160p_5000_B},
        {8192, 4320, 1.0f, 59.94f, "4320p (8192x4320) Quad 8K DCI 59.94Hz Level B", NTV2_FORMAT_4x4096x2160p_5994_B},
        {8192, 4320, 1.0f, 60.0f, "4320p (8192x4320) Quad 8K DCI 60Hz Level B", NTV2_FORMAT_4x4096x2160p_6000_B},
    };
    return table;
}

// Lists the frame stores that hold RGB, including those whose description says YCrCb, since there
// the name tells what goes out on the wire and not what is stored. The first row, for example,
// stores 10-bit RGB and lacks RGBOnWire, so buildFormatLists offers it just on boards with a
// colour space converter. The word Stereo in a description is read by that same method to drop
// rows a board has too few channels or outputs for. Rewording or translating it, or changing its
// capital letter, would let stereo rows through on such boards.
const std::vector<KonaDataFormat>& mainDataFormats()
{
    // The last column combines KonaDataFlag bits: 0x02 is AlwaysSet alone, 0x12 adds
    // LegalSDIRange, 0x0b is ThreeGOut, AlwaysSet and RGBOnWire (8 + 2 + 1), and 0x07 is
    // DualLinkOut, AlwaysSet and RGBOnWire (4 + 2 + 1). Each stereo row repeats the store, host
    // format and flags of a mono row, so the description is the one field that separates them. The
    // store and the host format in a row have to describe the same pixels: the 12-bit rows pair a
    // 48-bit store with RGB16, which is three components of 16 bits.
    static const std::vector<KonaDataFormat> table = {
        {"10 Bit YCrCb 4:2:2", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x02},
        {"10 Bit YCrCb 4:2:2 (Legal SDI Range)", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x12},
        {"8 Bit 3G RGB", NTV2_FBF_24BIT_RGB, Device::RGB8, 0x0b},
        {"8 Bit 3G RGBA", NTV2_FBF_ABGR, Device::RGBA8, 0x0b},
        {"10 Bit 3G RGB", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x0b},
        {"12 Bit 3G RGB", NTV2_FBF_48BIT_RGB, Device::RGB16, 0x0b},
        {"10 Bit Dual Link RGB", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x07},
        {"12 Bit Dual Link RGB", NTV2_FBF_48BIT_RGB, Device::RGB16, 0x07},
        {"Stereo Dual 10 Bit YCrCb 4:2:2", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x02},
        {"Stereo Dual 10 Bit YCrCb 4:2:2 (Legal SDI Range)", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x12},
        {"Stereo Dual 10 Bit 3G RGB", NTV2_FBF_10BIT_RGB, Device::RGB10X2, 0x0b},
        {"Stereo Dual 12 Bit 3G RGB", NTV2_FBF_48BIT_RGB, Device::RGB16, 0x0b},
    };
    return table;
}

// These stores need no colour space converter on the board, because the pixels are YCbCr before
// they reach it. They are kept apart from the main table since they are a fallback:
// buildFormatLists appends them, after the RGB rows, if the board has no converter, if no RGB row
// passed, or if the environment asks for all formats. A board with a converter and at least one
// usable RGB row does not show them otherwise.
const std::vector<KonaDataFormat>& yuvDataFormats()
{
    // Both rows carry AlwaysSet alone. Without RGBOnWire they count as YCbCr output, and without
    // DualLinkOut they pass the dual-link test on any board, which leaves the board's frame-buffer
    // support to decide.
    static const std::vector<KonaDataFormat> table = {
        {"8 Bit YCrCb 4:2:2 (YUV-8)", NTV2_FBF_8BIT_YCBCR, Device::YCbCr8_422, 0x02},
        {"10 Bit YCrCb 4:2:2 (YUV-10)", NTV2_FBF_10BIT_YCBCR, Device::YCbCr10_422, 0x02},
    };
    return table;
}

// The single entry of the video list in ControlPanelMode, where the constructor assigns it
// directly and asks the board about no format at all. It is a row of its own so that it cannot
// turn up among the choices of the other modes, which are built from the main table.
const KonaVideoFormat& controlPanelVideoFormat()
{
    // Size, aspect and rate are zero because the row names no picture of its own. Code that
    // divides by the rate or the height, or allocates by size, must first have real values from
    // the board's own set-up.
    static const KonaVideoFormat row = {0, 0, 0.0f, 0.0f, "AJA Control Panel", NTV2_FORMAT_UNKNOWN};
    return row;
}

// Counterpart of the control panel video row for the data list. It bypasses the board's
// frame-buffer test, so its format value is never put to the board as a question when the lists
// are built. The constructor copies the row into the device's list, which leaves this object
// unchanged.
const KonaDataFormat& controlPanelDataFormat()
{
    // The format is cast from a plain number, so a switch over the NTV2 formats should not count
    // on a named case for it. This is the one data row with no flags, not even AlwaysSet.
    static const KonaDataFormat row = {"AJA Control Panel", NTV2FrameBufferFormat(999), Device::RGB8, 0};
    return row;
}

// Offers 28 rows: six written out by hand and 22 made by the loop for 11 to 32 channels. They
// share the 48 kHz rate and the 32-bit integer sample type, so a sample takes four bytes in host
// buffers although the descriptions say 24 bit. Sizes of audio buffers must follow the sample type
// and not the text.
const std::vector<ZolApp::VideoDevice::AudioFormat>& audioFormats()
{
    // The table is filled by a lambda that runs once, as part of the static's initialisation.
    // Since C++11 a second thread calling in meanwhile waits for it to finish, so no caller sees a
    // half-filled table.
    static const std::vector<ZolApp::VideoDevice::AudioFormat> table = [] {
        std::vector<ZolApp::VideoDevice::AudioFormat> rows;
        // Holds what the rows have in common, leaving channel count, layout and text to vary. The
        // layout arrives as a number and is cast to the ZolAudio enum unchecked, so the numbers
        // below must stay in step with that enum's numbering.
        const auto add = [&rows](size_t channels, int layout, const std::string& description) {
            rows.push_back({48000.0, ZolAudio::Int32Format, channels, ZolAudio::Layout(layout), description});
        };
        add(2, 2, "24 bit 48kHz Stereo");
        add(6, 7, "24 bit 48kHz 5.1 Surround");
        add(8, 12, "24 bit 48kHz 7.1 Surround");
        // Has the same channel count as the row above and differs in its layout, so a search by
        // channel count alone would stop at the first of the two.
        add(8, 11, "24 bit 48kHz 7.1 Surround SDDS");
        add(9, 14, "24 bit 48kHz 9 channel");
        add(10, 15, "24 bit 48kHz 9.1 Surround");
        // From here the layout number is the channel count plus 5, which carries on from the 9 and
        // 10 channel rows (14 and 15): 11 channels give layout 16 and 32 channels give 37. The
        // bound is inclusive. The formula does not fit the rows with eight channels or fewer,
        // which is why those are written out.
        for (size_t channels = 11; channels <= 32; ++channels)
            add(channels, int(channels) + 5, "24 bit 48kHz " + std::to_string(channels) + " channel");
        return rows;
    }();
    return table;
}

// A table with one row still gives the host a list to show and index 0 to select. The device's
// value member for this choice is 32 bits wide although KonaChoice holds 64, so new values should
// fit in 32.
const std::vector<KonaChoice>& syncModes()
{
    static const std::vector<KonaChoice> table = {{"Free Running", 0}};
    return table;
}

// The device starts with index 0 and value 0, which agree because the first row's value is 0.
// Putting another row first would break that match for a device on which nothing has been selected
// yet.
const std::vector<KonaChoice>& syncSources()
{
    static const std::vector<KonaChoice> table = {{"Composite", 0}, {"SDI", 1}};
    return table;
}

// The choice matters to the routing through its value and not its position: tsiEnabled compares
// the stored value with 1. Rows may be reworded freely as far as that test goes, but their numbers
// may not be changed.
const std::vector<KonaChoice>& video4KTransports()
{
    // Value 1 has to stay with SMPTE 2SI. Value 0 on the first row matches the device's initial
    // index and value, so quadrants are in force until something else is chosen.
    static const std::vector<KonaChoice> table = {{"Quadrants 4-wire", 0}, {"SMPTE 2SI", 1}};
    return table;
}

} // namespace AjaOutput
