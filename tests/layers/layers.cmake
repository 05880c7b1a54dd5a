# Two layers for the test of cmake/check_layers.cmake: high uses low.
set(QX_LAYERS low high)
set(QX_LAYER_low_USES)
set(QX_LAYER_low_FILES low/low.h low/backward.h)
set(QX_LAYER_low_GENERATED)
set(QX_LAYER_high_USES low)
set(QX_LAYER_high_FILES high/high.h high/stray.h)
set(QX_LAYER_high_GENERATED made/made.h)
