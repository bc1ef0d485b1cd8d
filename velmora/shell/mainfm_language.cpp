#include "velmora/shell/mainfm.h"

namespace velmora {

void MainFm::mnLan_Click(int index) {
    Q_UNUSED(index);
}

} // namespace velmora
