// A channel panel's type letter and the range limits that follow from it.

#include "platform/vbfmt.h"
#include "velmora/link/link_io.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

namespace velmora {

void FrmD::settype() {
    const int16_t type = Module1.ch_type[size_t(m_channel)];
    // A type without a thermocouple letter changes nothing here; the caller goes on.
    if (type < 0 || type >= int16_t(Module1.type_letters.size())) return;
    Text1[1]->setText_(Module1.type_letters[size_t(type)]);
    hi_lo();
}

void FrmD::hi_lo() {
    link::rangeRoutine(*forms::MainFm, m_channel);
    const QString hi =
        vb::FormatSingle(Module1.range_hi[size_t(m_channel)], QStringLiteral("####0.0"));
    const QString lo =
        vb::FormatSingle(Module1.range_lo[size_t(m_channel)], QStringLiteral("####0.0"));
    Text1[5]->setText_(hi);
    Text1[3]->setText_(lo);
    fmOption& options = *forms::fmOption;
    const std::array<std::array<plat::VbTextBox*, 2>*, 4> limits = {&options.Text2, &options.Text3,
                                                                    &options.Text4, &options.Text5};
    std::array<plat::VbTextBox*, 2>& boxes = *limits[size_t(m_channel)];
    if (boxes[0]) boxes[0]->setText_(hi);
    if (boxes[1]) boxes[1]->setText_(lo);
}

} // namespace velmora
