/*
 * Implements the preview window both viewers share, together with the widget that paints one page.
 * frmPreview owns the print document. PageView keeps a reference to it and draws the current page
 * at the window's scale. Every page change or zoom goes through showPage, which clamps the page,
 * resizes the view and updates both labels. load() rebuilds the document from the PreviewConfig
 * and unload() saves the scale and drops the pages, each only when m_load allows it. m_printing,
 * held for the length of a print, blocks closing and a second print, and isPrinting exposes it to
 * callers.
 */
#include "frmPreview.h"

#include "platform/MessageBox.h"
#include "racelog/RaceLogFolder.h"
#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"
#include "shared/Support.h"
#include "shared/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// The zoom runs from 25% to 400% in 25% steps.
constexpr float kMinScale = 0.25f;
constexpr float kMaxScale = 4.0f;
constexpr float kScaleStep = 0.25f;
constexpr int kPageMargin = 12; // pixels of desk around the page

// Shared by every preview window; an empty chooser means the standard file dialog.
frmPreview::FileChooser g_chooser;

// The busy pointer over a window for as long as a command runs, whichever way it ends.
class BusyPointer {
public:
    explicit BusyPointer(QWidget* window) : m_window(window)
    {
        m_window->setCursor(Qt::WaitCursor);
    }
    ~BusyPointer() { m_window->unsetCursor(); }
    // Copying is deleted so each pointer is set and unset by one object only.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QWidget* m_window;
};
} // namespace

PageView::PageView(const printlayer::Document& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName("pageView");
}

double PageView::pixelsPerTenthMm() const
{
    // 254 document units per inch, i.e. tenths of a millimetre. Example: at 96 logical dpi and
    // scale 1, 96 / 254 gives about 0.378 pixels per unit.
    return logicalDpiX() / 254.0 * m_scale;
}

void PageView::showPage(int page, double scale)
{
    m_page = page;
    m_scale = scale;
    // Resizing to sizeHint makes the scroll area's range follow the new scale.
    resize(sizeHint());
    update();
}

QSize PageView::sizeHint() const
{
    const double ppu = pixelsPerTenthMm();
    // Example: a page 2159 units wide at 0.378 pixels per unit is about 816 pixels, plus 12 on
    // each side, 840.
    return QSize(int(m_doc.pageWidth() * ppu) + 2 * kPageMargin,
                 int(m_doc.pageHeight() * ppu) + 2 * kPageMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const double ppu = pixelsPerTenthMm();
    const QRectF page(kPageMargin, kPageMargin, m_doc.pageWidth() * ppu, m_doc.pageHeight() * ppu);
    // The dark rectangle drawn 3 pixels down and right, before the page, shows as a shadow.
    painter.fillRect(page.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(page, Qt::white);
    // With the origin at the page's corner the document draws from (0, 0), and the clip keeps its
    // drawing off the grey desk.
    painter.translate(page.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), page.size()));
    m_doc.renderPage(painter, m_page, ppu);
}

frmPreview::frmPreview(const PreviewConfig& config, QWidget* parent)
    : QWidget(parent), m_config(config),
      m_load(this, screenSettingsKey(QString::fromLatin1(config.objectName)), config.objectName)
{
    setObjectName(config.objectName);
    setWindowTitle(config.caption);

    auto* bar = new QToolBar(this);
    bar->setObjectName("tbPreview");
    const auto tool = [&](const char* name, const QString& text, const QString& tip, auto slot) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    tool("FirstPage", "|<", "First Page", &frmPreview::FirstPage);
    tool("PreviousPage", "<", "Previous Page", &frmPreview::PreviousPage);
    const auto label = [&](const char* name, int width) {
        auto* l = new QLabel(bar);
        l->setObjectName(name);
        l->setMinimumWidth(width);
        l->setAlignment(Qt::AlignCenter);
        bar->addWidget(l);
        return l;
    };
    m_pageLabel = label("lblPage", 90);
    tool("NextPage", ">", "Next Page", &frmPreview::NextPage);
    tool("LastPage", ">|", "Last Page", &frmPreview::LastPage);
    bar->addSeparator();
    tool("ZoomOut", "-", "Zoom Out", &frmPreview::ZoomOut);
    m_zoomLabel = label("lblZoom", 50);
    tool("ZoomIn", "+", "Zoom In", &frmPreview::ZoomIn);
    bar->addSeparator();
    tool("Print", "Print...", "Print", &frmPreview::PrintDocument);
    tool("SavePDF", "Save As PDF...", "Save As PDF", &frmPreview::SaveAsPDF);

    // PageView refers to the member m_doc, which load() and unload() reassign but never rebind, so
    // the reference stays valid for the window's life. setWidget below makes the scroll area the
    // view's parent.
    m_view = new PageView(m_doc);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("VPE");
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    resize(760, 640);
    // The view and labels show the default, empty document until load() runs.
    showPage(1);
}

void frmPreview::load()
{
    // When m_load.load() returns false, the document and page are left as they are.
    if (!m_load.load())
        return;
    // optional, so the busy pointer appears only for configurations that ask for it and clears
    // when load() returns.
    std::optional<BusyPointer> busy;
    if (m_config.busyDuringSetup)
        busy.emplace(this);
    // A fresh document drops any pages drawn earlier; its info, page size and output area are set
    // anew.
    m_doc = printlayer::Document();
    m_doc.info.title = m_config.title;
    m_doc.info.creator = QStringLiteral("Cirrodyn");
    m_doc.info.author = QStringLiteral("Cirrodyn");
    m_doc.info.keywords = QStringLiteral("Cirrodyn, Pluvex, Nubilo");
    m_doc.info.subject = m_config.subject;
    m_doc.setPageSize(2159, 2794);
    m_doc.setOutputArea(m_config.outputArea);
    if (m_config.fontName) {
        m_doc.style().fontName = m_config.fontName;
        // A configured font comes with size 10; without one, the document's default font and size
        // stay.
        m_doc.style().fontSize = 10;
    }
    showPage(1);
}

void frmPreview::unload()
{
    if (!m_load.unload())
        return;
    // The scale is saved before the document is dropped, and only by configurations that store it.
    if (m_config.storesScale)
        SaveScale(m_scale);
    m_doc = printlayer::Document();
}

void frmPreview::closeEvent(QCloseEvent* event)
{
    // Closing under a running print would pull the document from under the printer.
    if (m_printing) {
        event->ignore();
        return;
    }
    unload();
    QWidget::closeEvent(event);
}

void frmPreview::refresh()
{
    // Reshowing the current page also reclamps it, so a page beyond a shorter new document falls
    // to its last page.
    showPage(m_page);
}

void frmPreview::showPage(int page)
{
    // Example: asking for page 7 of a 5-page document shows page 5; page 0 shows page 1.
    m_page = qBound(1, page, m_doc.pageCount());
    m_view->showPage(m_page, m_scale);
    m_pageLabel->setText(QString("Page %1 of %2").arg(m_page).arg(m_doc.pageCount()));
    // The scale appears as a rounded percentage, so 1.25 shows as "125 %".
    m_zoomLabel->setText(QString("%1 %").arg(qRound(m_scale * 100)));
}

void frmPreview::FirstPage()
{
    showPage(1);
}
void frmPreview::LastPage()
{
    showPage(m_doc.pageCount());
}
void frmPreview::NextPage()
{
    // At the last page Next does nothing, and at the first page Previous does nothing.
    if (m_page < m_doc.pageCount())
        showPage(m_page + 1);
}
void frmPreview::PreviousPage()
{
    if (m_page > 1)
        showPage(m_page - 1);
}

void frmPreview::setScale(float scale)
{
    m_scale = qBound(kMinScale, scale, kMaxScale);
    showPage(m_page);
}

void frmPreview::ZoomIn()
{
    // A step past a bound is clamped by setScale, so 3.9 set directly rises only to 4.
    if (m_scale < kMaxScale)
        setScale(m_scale + kScaleStep);
}

void frmPreview::ZoomOut()
{
    if (m_scale > kMinScale)
        setScale(m_scale - kScaleStep);
}

QString frmPreview::proposedPdfName() const
{
    // For example, the report viewer proposes today's string followed by " Report.pdf".
    return GetTodayString() + QString::fromLatin1(m_config.pdfSuffix);
}

void frmPreview::setFileChooser(FileChooser chooser)
{
    // Stored globally, so the chooser applies to every preview window.
    g_chooser = std::move(chooser);
}

void frmPreview::SaveAsPDF()
{
    BusyPointer busy(this);
    const QString title = QStringLiteral("Save As PDF");
    const QString filter = QStringLiteral("Adobe Acrobat PDF Files (*.pdf);;All Files (*.*)");
    // Beside the race logs, not wherever the program was started.
    const QString proposed = QDir(raceLogFolder()).filePath(proposedPdfName());
    QString chosen;
    if (g_chooser)
        chosen = g_chooser(this, title, proposed, filter);
    else
        chosen = QFileDialog::getSaveFileName(this, title, proposed, filter, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    // Events run so the closed dialog is repainted away before the save.
    QCoreApplication::processEvents();
    if (!chosen.isEmpty())
        savePdfAs(chosen);
}

bool frmPreview::savePdfAs(const QString& chosen)
{
    BusyPointer busy(this);
    const QString path = printlayer::pdfFileName(chosen);
    const QString box = QStringLiteral("Cirrodyn - Save As PDF");
    // Nothing is written when replacing an existing file is declined.
    if (!printlayer::mayReplaceFile(path, box))
        return false;
    QString error;
    if (!m_doc.writePdf(path, &error)) {
        // The message gives the full path and the document's own error text.
        MsgBox("Unable to save the PDF file!\n" + path + "\n" + error, vbCritical, box);
        return false;
    }
    return true;
}

void frmPreview::PrintDocument()
{
    // Ignored while a print runs, before any print dialog opens.
    if (m_printing)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc.info.title);
    QPrintDialog dialog(&printer, this);
    // The dialog's page range is limited to the document's pages.
    dialog.setMinMax(1, m_doc.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(printer))
        MsgBox("Unable to print the document!", vbCritical, "Cirrodyn - Print");
}

bool frmPreview::printTo(QPrinter& printer)
{
    if (m_printing)
        return false;
    BusyPointer busy(this);
    // The flag holds for the whole print while the callback runs events between pages, so
    // closeEvent and a second print see it.
    m_printing = true;
    const bool ok = m_doc.print(printer, [] { QCoreApplication::processEvents(); });
    m_printing = false;
    return ok;
}
