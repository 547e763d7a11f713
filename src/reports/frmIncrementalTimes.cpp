/*
 * Builds and runs the selection dialog for the ranking report: fixed twip geometry with no layout,
 * a banner painted in code, and the filter controls. Construction loads the time slips, disabling
 * OK if that fails, and fills the category list from them. m_tableHeld records that the table must
 * be emptied, so unloadTable acts at most once, whether done() or the destructor reaches it first.
 * OK reads the selections, hides the dialog, opens a fresh report viewer, draws the report into
 * its document and shows it.
 */
#include "frmIncrementalTimes.h"

#include "SheetPrint.h"
#include "frmVPE.h"
#include "platform/MessageBox.h"
#include "racelog/TimeSlip.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
// Twips of the dialog's design at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// The banner: the program's colours, drawn here rather than kept as an image file.
QPixmap banner(const QSize& size)
{
    // The fillRect below covers the whole pixmap, so its uninitialised contents never show.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(16, 40, 96));
    sky.setColorAt(1, QColor(96, 150, 210));
    painter.fillRect(pixmap.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // The two translucent ellipses are placed relative to the banner's size but keep fixed pixel
    // dimensions.
    painter.drawEllipse(QRectF(size.width() * 0.05, size.height() * 0.25, 120, 50));
    painter.drawEllipse(QRectF(size.width() * 0.15, size.height() * 0.15, 110, 60));
    painter.setPen(Qt::white);
    QFont font("Liberation Sans", 20, QFont::Bold);
    font.setItalic(true);
    painter.setFont(font);
    // The text sits in the lower-left quarter of the banner.
    painter.drawText(QRect(16, size.height() / 2, size.width() / 2, size.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, "Cirrodyn");
    return pixmap;
}
} // namespace

frmIncrementalTimes::frmIncrementalTimes(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_area(area)
{
    setObjectName("frmIncrementalTimes");
    setWindowTitle("Slipcard Incremental Times");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // The dialog can't be resized; every child below is placed with absolute twip geometry.
    setFixedSize(twips(0, 0, 6924, 4296).size());
    QFont font("Liberation Sans", 8);
    setFont(font);
    QFont bold = font;
    bold.setBold(true);

    auto* picLogo = new QLabel(this);
    picLogo->setObjectName("picLogo");
    picLogo->setGeometry(twips(0, 0, 6915, 1515));
    picLogo->setPixmap(banner(picLogo->size()));
    // The title is a child of the banner label, so its geometry is measured from the banner's
    // corner.
    auto* lblFirmwareTitle = new QLabel("Slipcard Incremental Times...", picLogo);
    lblFirmwareTitle->setObjectName("lblFirmwareTitle");
    lblFirmwareTitle->setGeometry(twips(3600, 120, 3195, 315));
    lblFirmwareTitle->setFont(bold);
    lblFirmwareTitle->setStyleSheet("color: white;");

    auto* fraFilter = new QGroupBox("Filter", this);
    fraFilter->setObjectName("fraFilter");
    fraFilter->setGeometry(twips(120, 1620, 6675, 2055));
    const auto label = [&](const char* name, const QString& text, QRect at) {
        auto* l = new QLabel(text, fraFilter);
        l->setObjectName(name);
        l->setFont(bold);
        l->setGeometry(at);
        return l;
    };
    // "&&" shows one ampersand, since a single "&" would mark a mnemonic.
    QLabel* label1 = label("Label1", "Category && Session", twips(240, 360, 2835, 255));
    cboCategorySession = new QComboBox(fraFilter);
    cboCategorySession->setObjectName("cboCategorySession");
    // Editable with NoInsert: typed text is used as the category through currentText but is never
    // added to the list.
    cboCategorySession->setEditable(true);
    cboCategorySession->setInsertPolicy(QComboBox::NoInsert);
    cboCategorySession->setGeometry(twips(420, 660, 6015, 315));
    label1->setBuddy(cboCategorySession);
    QLabel* label2 = label("Label2", "Tag) Car Number 1", twips(240, 1140, 2835, 255));
    const auto carBox = [&](const char* name, QRect at, QLabel* buddyOf) {
        auto* box = new QLineEdit(fraFilter);
        box->setObjectName(name);
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(at);
        buddyOf->setBuddy(box);
        return box;
    };
    txtCar1 = carBox("txtCar1", twips(420, 1440, 2595, 315), label2);
    // Only the first car box is limited to 5 characters; the second has no limit.
    txtCar1->setMaxLength(5);
    QLabel* label3 = label("Label3", "Tag) Car Number 2", twips(3600, 1140, 2835, 255));
    txtCar2 = carBox("txtCar2", twips(3780, 1440, 2595, 315), label3);

    chkTaggedCars = new QCheckBox("Only Show Tagged Cars", this);
    chkTaggedCars->setObjectName("chkTaggedCars");
    chkTaggedCars->setFont(bold);
    chkTaggedCars->setGeometry(twips(180, 3780, 2895, 315));
    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(twips(3780, 3780, 1455, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(twips(5340, 3780, 1455, 375));
    connect(cmdOK, &QPushButton::clicked, this, &frmIncrementalTimes::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The tab order ends on the check box, after Cancel, although the check box sits to the left
    // of OK.
    setTabOrder(cboCategorySession, txtCar1);
    setTabOrder(txtCar1, txtCar2);
    setTabOrder(txtCar2, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, chkTaggedCars);

    // Loading: the reader's log into the table, then its categories into the list.
    setCursor(Qt::WaitCursor);
    // The dialog is centred on the primary screen's full geometry; with no primary screen it stays
    // where it is.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    // The flag is set before loading, so unloadTable resets the time slips even when the load
    // fails.
    m_tableHeld = true;
    if (!loadTimeSlips()) {
        MsgBox("Unable to load Slipcard Times!", vbInformation,
               "Cirrodyn - Slipcard Incremental Times");
        cmdOK->setEnabled(false);
    }
    // The list is filled even after a failed load, from whatever timeSlips then holds.
    FillCategorySessions(cboCategorySession);
    unsetCursor();
}

frmIncrementalTimes::~frmIncrementalTimes()
{
    // This acts only if done() never ran, because done() clears m_tableHeld.
    unloadTable();
}

void frmIncrementalTimes::unloadTable()
{
    if (!m_tableHeld)
        return;
    // The flag is cleared first, so a second call returns at once.
    m_tableHeld = false;
    resetTimeSlips();
    // Release the texts of the loaded log.
    timeSlips.assign(1, TimeSlipRecord{});
}

void frmIncrementalTimes::done(int result)
{
    // The table is emptied before the base done() ends the dialog's exec.
    unloadTable();
    QDialog::done(result);
}

void frmIncrementalTimes::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cboCategorySession->setFocus();
}

void frmIncrementalTimes::FillCategorySessions(QComboBox* combo)
{
    QString previous;
    // The bound is the smaller of timeSlipUpper and the vector's last index, so the loop can't
    // read past the end. With an empty vector the bound is -1 and nothing is added.
    const qint32 upper = std::min<qint32>(timeSlipUpper, qint32(timeSlips.size()) - 1);
    for (qint32 i = 0; i <= upper; ++i) {
        const QString& text = timeSlips[size_t(i)][2];
        // Only a change from the previous slip's category reaches AddComboItemOnce. A category
        // that returns after another one is still caught by that function's search; for example,
        // A, A, B, A adds A and B.
        if (text != previous)
            AddComboItemOnce(combo, text);
        previous = text;
    }
    // No item is selected and the edit text is cleared, so the dialog opens with an empty
    // category.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void frmIncrementalTimes::AddComboItemOnce(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    combo->addItem(text);
}

void frmIncrementalTimes::cmdOKClick()
{
    frmReportViewer* old = reportViewer();
    // While the report viewer prints, OK does nothing; the dialog stays open.
    if (old && old->isPrinting())
        return;
    // The selections are copied before hide() and accept(). accept() runs done(), which empties
    // the time-slip table.
    const QString category = cboCategorySession->currentText();
    const QString car1 = txtCar1->text();
    const QString car2 = txtCar2->text();
    const bool taggedOnly = chkTaggedCars->isChecked();
    hide();
    // Events run so the dialog vanishes from the screen before the viewer is built.
    QCoreApplication::processEvents();
    frmReportViewer* window = loadReportViewer(m_area);
    if (!window) {
        // The dialog is accepted, and its table emptied, before the failure is reported.
        accept();
        MsgBox("Unable to load Report Viewer!", vbCritical, "Cirrodyn - Report Viewer");
        return;
    }
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The report is drawn before accept(), while the loaded time slips are still in the table.
        CreateIncrementalTimesReport(window->document(), category, car1, car2, taggedOnly);
        QApplication::restoreOverrideCursor();
    }
    // refresh clamps the shown page to the report's page count and repaints it.
    window->refresh();
    showPreview(window);
    accept();
}

void showRankingReportDialog(QWidget* owner, QMdiArea* area)
{
    // The dialog lives on the stack: exec blocks until it closes, and leaving this function
    // destroys it.
    frmIncrementalTimes dialog(area, owner);
    dialog.exec();
}
