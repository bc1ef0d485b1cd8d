/*
 * Builds one dialog that serves as either a range-and-unit chooser or a progress window. Every
 * control is created up front and hidden, and configureRange or configureProgress shows the ones
 * its role needs. Callers read the result from the public controls radAll, edtSelFrom and
 * edtSelTo, from celsius(), and, during a progress loop, from cancelPressed(), which the Cancel
 * button sets. Cancel closes the dialog only when it runs modally; a non-modal progress window
 * stays open until the caller's loop sees the flag.
 */
#include "kavex/files/graphscope.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kavex {

// Stays on top with a title and close button only: CustomizeWindowHint drops the default title-bar
// buttons not listed here.
TfrmScope::TfrmScope(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmScope"));
    setWindowTitle(QStringLiteral("Print Range"));
    resize(384, 157);

    auto* outer = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    radAll = new QRadioButton(QStringLiteral("&All"), GroupBox1);
    radAll->setObjectName(QStringLiteral("radAll"));
    // All is the default choice, so the from and to boxes are ignored unless Select is picked.
    radAll->setChecked(true);
    radNo = new QRadioButton(QStringLiteral("&Select"), GroupBox1);
    radNo->setObjectName(QStringLiteral("radNo"));
    Label1 = new QLabel(QStringLiteral("&from"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("&to"), GroupBox1);
    edtSelFrom = new QLineEdit(GroupBox1);
    edtSelFrom->setObjectName(QStringLiteral("edtSelFrom"));
    edtSelTo = new QLineEdit(GroupBox1);
    edtSelTo->setObjectName(QStringLiteral("edtSelTo"));
    // The "&from" and "&to" mnemonics move focus to the edit boxes beside them.
    Label1->setBuddy(edtSelFrom);
    Label2->setBuddy(edtSelTo);
    grid->addWidget(radAll, 0, 0);
    grid->addWidget(radNo, 1, 0);
    grid->addWidget(Label1, 1, 1);
    grid->addWidget(edtSelFrom, 1, 2);
    grid->addWidget(Label2, 1, 3);
    grid->addWidget(edtSelTo, 1, 4);
    outer->addWidget(GroupBox1);

    auto* unitRow = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("Degree C"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Degree F"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // The group keeps the two unit buttons exclusive with each other, apart from the range buttons
    // in GroupBox1.
    m_units = new QButtonGroup(this);
    m_units->addButton(RadioButton1);
    m_units->addButton(RadioButton2);
    // The click handlers set both buttons explicitly, and callers also invoke them directly to
    // preselect a unit before the dialog runs.
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmScope::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmScope::RadioButton2Click);
    unitRow->addWidget(RadioButton1);
    unitRow->addWidget(RadioButton2);
    unitRow->addStretch();
    outer->addLayout(unitRow);

    SText1 = new QLabel(QStringLiteral("bytes received"), this);
    SText1->setObjectName(QStringLiteral("SText1"));
    outer->addWidget(SText1);
    Progress1 = new plat::VbProgressBar(this);
    Progress1->setObjectName(QStringLiteral("Progress1"));
    outer->addWidget(Progress1);
    auto* counters = new QHBoxLayout;
    lblBytesReceived = new QLabel(this);
    SText2 = new QLabel(QStringLiteral("total bytes"), this);
    lblTotalBytes = new QLabel(this);
    counters->addWidget(lblBytesReceived);
    counters->addWidget(SText2);
    counters->addWidget(lblTotalBytes);
    counters->addStretch();
    outer->addLayout(counters);

    outer->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    outer->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        m_cancelPressed = true;
        // A progress window stays until its loop sees the press and ends.
        if (isModal()) reject();
    });

    // Placed directly on the form: hidden until a configuration shows them.
    for (QWidget* w :
         std::initializer_list<QWidget*>{GroupBox1, RadioButton1, RadioButton2, SText1, Progress1,
                                         lblBytesReceived, SText2, lblTotalBytes, BitBtn1, BitBtn2})
        w->hide();
}

// Shows the range group, OK and Cancel, and leaves the progress controls as they are, which after
// construction means hidden.
void TfrmScope::configureRange(const QString& caption, int count, bool withUnits) {
    setWindowTitle(caption);
    GroupBox1->show();
    BitBtn1->show();
    BitBtn2->show();
    RadioButton1->setVisible(withUnits);
    RadioButton2->setVisible(withUnits);
    edtSelFrom->setText(QStringLiteral("1"));
    // The boxes start at 1 and count, e.g. 250 points gives from 1 to 250; All is checked again,
    // so a reused dialog starts from that default.
    edtSelTo->setText(QString::number(count));
    radAll->setChecked(true);
    resize(width(), 200);
}

// Hides the unit buttons but leaves GroupBox1 and OK as they are, which after construction means
// hidden; the bar and Cancel follow withBar and withCancel.
void TfrmScope::configureProgress(const QString& caption, const QString& status, bool withBar,
                                  bool withCancel) {
    setWindowTitle(caption);
    RadioButton1->hide();
    RadioButton2->hide();
    SText1->setText(status);
    SText1->show();
    Progress1->setVisible(withBar);
    BitBtn2->setVisible(withCancel);
    resize(width(), 145);
}

// Both states are set explicitly, so the pair stays consistent when this is called from code as
// well as by a click.
void TfrmScope::RadioButton1Click() {
    RadioButton1->setChecked(true);
    RadioButton2->setChecked(false);
}

void TfrmScope::RadioButton2Click() {
    RadioButton2->setChecked(true);
    RadioButton1->setChecked(false);
}

// Only RadioButton1 is read; it is checked from construction, so Celsius is the answer when
// neither handler has run.
bool TfrmScope::celsius() const {
    return RadioButton1->isChecked();
}

} // namespace kavex
