#include "program/plot/plot.h"

// 401 x 301 pixels, centred across the screen and lifted 20 rows above its middle to
// leave room for the axis texts below.
PlotFrame frame_of(int maxx, int maxy) {
    return {maxx / 2 - 200, maxy / 2 - 170, maxx / 2 + 200, maxy / 2 + 130};
}
