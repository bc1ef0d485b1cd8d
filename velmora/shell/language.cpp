#include "velmora/shell/language.h"

#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <utility>

namespace velmora {

int32_t lcidOfLocale(const QLocale& locale) {
    struct Entry {
        QLocale::Language language;
        QLocale::Territory territory; // AnyTerritory: the language's main id
        int32_t lcid;
    };
    static const Entry table[] = {
        {QLocale::Chinese, QLocale::Taiwan, 1028},
        {QLocale::Chinese, QLocale::HongKong, 3076},
        {QLocale::Chinese, QLocale::Macau, 5124},
        {QLocale::Chinese, QLocale::Singapore, 4100},
        {QLocale::Chinese, QLocale::AnyTerritory, 2052},
        {QLocale::English, QLocale::UnitedKingdom, 2057},
        {QLocale::English, QLocale::Australia, 3081},
        {QLocale::English, QLocale::Canada, 4105},
        {QLocale::English, QLocale::AnyTerritory, 1033},
        {QLocale::Portuguese, QLocale::Portugal, 2070},
        {QLocale::Portuguese, QLocale::AnyTerritory, 1046},
        {QLocale::Spanish, QLocale::Mexico, 2058},
        {QLocale::Spanish, QLocale::AnyTerritory, 3082},
        {QLocale::French, QLocale::AnyTerritory, 1036},
        {QLocale::German, QLocale::AnyTerritory, 1031},
        {QLocale::Italian, QLocale::AnyTerritory, 1040},
        {QLocale::Japanese, QLocale::AnyTerritory, 1041},
        {QLocale::Korean, QLocale::AnyTerritory, 1042},
        {QLocale::Russian, QLocale::AnyTerritory, 1049},
        {QLocale::Ukrainian, QLocale::AnyTerritory, 1058},
        {QLocale::Dutch, QLocale::AnyTerritory, 1043},
        {QLocale::Polish, QLocale::AnyTerritory, 1045},
        {QLocale::Swedish, QLocale::AnyTerritory, 1053},
        {QLocale::Danish, QLocale::AnyTerritory, 1030},
        {QLocale::NorwegianBokmal, QLocale::AnyTerritory, 1044},
        {QLocale::Finnish, QLocale::AnyTerritory, 1035},
        {QLocale::Czech, QLocale::AnyTerritory, 1029},
        {QLocale::Hungarian, QLocale::AnyTerritory, 1038},
        {QLocale::Turkish, QLocale::AnyTerritory, 1055},
        {QLocale::Greek, QLocale::AnyTerritory, 1032},
        {QLocale::Hebrew, QLocale::AnyTerritory, 1037},
        {QLocale::Arabic, QLocale::AnyTerritory, 1025},
        {QLocale::Thai, QLocale::AnyTerritory, 1054},
        {QLocale::Vietnamese, QLocale::AnyTerritory, 1066},
    };
    for (const Entry& e : table)
        if (e.language == locale.language() &&
            (e.territory == QLocale::AnyTerritory || e.territory == locale.territory()))
            return e.lcid;
    return 1033;
}

void apply_language() {
    forms::MainFm.get();
    forms::FmGrid.get();
    forms::frmGraph.get();
    forms::frmgraph2.get();
    forms::FmMo.get();
    for (int n = 0; n < 4; ++n) forms::FrmD_n(n).get();
    forms::frmB.get();
    forms::FrmB_2.get();
    forms::fmOption.get();
    forms::frmAbout.get();
}

} // namespace velmora
