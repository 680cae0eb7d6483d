#include "render/march_select.h"

MarchFn SelectMarch() {
    return MarchRaysSimple;
}
