#pragma once
// The print preview window both viewers are built from: one print document, shown page by page
// at a zoom, printed or saved as PDF.
#include "platform/PrintLayer.h"
#include "shared/ChildWindow.h"
#include "shared/PrintableWindow.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPrinter;
class QScrollArea;

// One page of a document at a zoom; scale 1 is actual size on the screen.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(const printlayer::Document& doc, QWidget* parent = nullptr);
    void showPage(int page, double scale);
    QSize sizeHint() const override;
    double pixelsPerTenthMm() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const printlayer::Document& m_doc;
    int m_page = 1;
    double m_scale = 1.0;
};

struct PreviewConfig {
    const char* objectName; // also names its placement key
    const char* caption;
    QRectF outputArea;
    const char* fontName; // nullptr: the document's default
    const char* title;
    const char* subject;
    const char* pdfSuffix; // appended to today's date for the proposed PDF name
    bool busyDuringSetup;
    bool storesScale;
};

class frmPreview : public QWidget, public PrintableWindow {
    Q_OBJECT
public:
    frmPreview(const PreviewConfig& config, QWidget* parent = nullptr);

    printlayer::Document& document() { return m_doc; }

    // The window's own Print and Save As PDF tools, and the main window's print and PDF tools.
    void PrintDocument() override;
    void SaveAsPDF() override;

    Q_INVOKABLE void FirstPage();
    Q_INVOKABLE void LastPage();
    Q_INVOKABLE void NextPage();
    Q_INVOKABLE void PreviousPage();
    Q_INVOKABLE void ZoomIn();
    Q_INVOKABLE void ZoomOut();

    int page() const { return m_page; }
    float scale() const { return m_scale; }
    void setScale(float scale); // kept within 0.25 to 4
    bool isPrinting() const { return m_printing; }

    // The print itself, onto a printer already chosen; window events run between pages while
    // the window refuses to close. False when the printer failed.
    bool printTo(QPrinter& printer);
    // Saving under a chosen name: ".pdf" added when missing, an existing file replaced only
    // after asking, failures said. True when the file was written.
    bool savePdfAs(const QString& chosen);

    // Set-up and closing steps, as loading and unloading the window run them.
    void load();
    void unload();
    // The pages drawn so far into view (after a sheet has been drawn).
    void refresh();

    QString proposedPdfName() const;

    // The Save As dialog: (parent, title, proposed name, filter) -> chosen name, empty on
    // Cancel. Tests set their own; empty restores the file dialog.
    using FileChooser =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void setFileChooser(FileChooser chooser);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(int page);

    const PreviewConfig& m_config;
    printlayer::Document m_doc;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    int m_page = 1;
    float m_scale = 1.0f;
    bool m_printing = false;
    ChildWindowLoad m_load;
};
