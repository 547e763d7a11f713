/*
 * Builds the large weather panel with one label and one fixed-width line edit for each kBoxes
 * entry, three pairs to a row. Edits are looked up by their object name, "txt" plus the box name.
 * load and unload bracket the panel's life: load restores the saved frame geometry and publishes
 * the panel in weatherViews and bWeatherOpen, and unload clears both and saves the geometry.
 * m_loaded makes each of them take effect once. openWeatherPanel keeps a single panel through
 * g_panel and shows the existing one on later calls.
 */
#include "frmWeather.h"

#include "ChildWindow.h"
#include "Globals.h"
#include "Settings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
const QString kScreenSettings = QStringLiteral("SOFTWARE\\Borvenn\\Weather\\ScreenSettings");

struct BoxInfo {
    const char* name;
    const char* label;
    const char* toolTip;
};
// Three to a row, in the panel's reading order.
const BoxInfo kBoxes[] = {
    {"ABP", "ABP:", "Absolute Barometric Pressure"},
    {"AA", "AA:", "Adjusted Altitude"},
    {"WD", "WD:", "Wind Direction"},
    {"TEMP", "TEMP:", "Temperature in Degrees Fahrenheit"},
    {"RH", "RH:", "Relative Humidity"},
    {"AH", "AH:", "Absolute Humidity"},
    {"GR", "GR:", "Grains per lb"},
    {"DA", "DA:", "Density Altitude"},
    {"VP", "VP:", "Vapor Pressure"},
    {"PA", "PA:", "Pressure Altitude"},
    {"ADR", "ADR:", "Air Density Ratio"},
    {"WS", "WS:", "Wind Speed"},
    {"WG", "WG:", "Wind Gust"},
    {"AL", "AL:", "Ambient Light"},
    {"DP", "DP:", "Dew Point"},
};

// Because this is a QPointer, it becomes null when the panel deletes itself on close, and the next
// openWeatherPanel then creates a new panel.
QPointer<frmWeather> g_panel;
}

frmWeather::frmWeather(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmWeather");
    setWindowTitle("Weather Information");
    const QFont font("Tahoma", 24);
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const BoxInfo& info : kBoxes) {
        auto* label = new QLabel(QString::fromLatin1(info.label), this);
        label->setObjectName("lbl" + QString::fromLatin1(info.name));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(this);
        box->setObjectName("txt" + QString::fromLatin1(info.name));
        box->setFont(font);
        box->setToolTip(QString::fromLatin1(info.toolTip));
        // Every box is as wide as "-0.0000000" in the 24-point font, whatever value it shows.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance("-0.0000000"));
        label->setBuddy(box);
        // Entry i sits at row i/3, label column (i%3)*2, box column one to the right. RH, with i =
        // 4, goes to row 1, columns 2 and 3. The 15 entries fill rows 0–4 and columns 0–5.
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        // The key includes the "txt" prefix, so callers of setBoxText and box must pass names like
        // "txtABP", not "ABP".
        m_boxes[box->objectName()] = box;
        ++i;
    }
    // Resizing the panel leaves its contents where they are.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(5, 1);
}

frmWeather::~frmWeather()
{
    // This covers deletion without a close. It clears the shared flags but does not save the
    // geometry.
    if (m_loaded) {
        bWeatherOpen = false;
        // The view is cleared only while it still points at this panel, so another panel
        // registered there is left alone.
        if (weatherViews.weather == this)
            weatherViews.weather = nullptr;
    }
}

void frmWeather::setCaption(const QString& caption) { setWindowTitle(caption); }

void frmWeather::setBoxText(const QString& box, const QString& text)
{
    // Most values stay the same from one reading to the next; a box re-lays out its text on
    // every setText.
    QLineEdit* edit = this->box(box);
    // An unknown box name yields null and is ignored.
    if (edit && edit->text() != text)
        edit->setText(text);
}

QLineEdit* frmWeather::box(const QString& name) const
{
    const auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second;
}

QWidget* frmWeather::frame() const
{
    // The const_cast is needed because windowFrame takes a non-const widget.
    return windowFrame(const_cast<frmWeather*>(this));
}

void frmWeather::load()
{
    if (m_loaded)
        return;
    LoadFormSettings(kScreenSettings, frame());
    weatherViews.weather = this;
    bWeatherOpen = true;
    m_loaded = true;
}

void frmWeather::unload()
{
    if (!m_loaded)
        return;
    // m_loaded is cleared first, so the destructor that follows a close does not repeat this work.
    m_loaded = false;
    bWeatherOpen = false;
    if (weatherViews.weather == this)
        weatherViews.weather = nullptr;
    // The frame geometry is saved during closeEvent, while the frame still exists.
    SaveFormSettings(kScreenSettings, frame());
}

void frmWeather::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

QWidget* openWeatherPanel(QMdiArea* area)
{
    if (!g_panel) {
        auto* panel = new frmWeather;
        // Both the panel and its MDI frame delete themselves on close, and g_panel then reads
        // null.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(panel);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(sub->sizeHint());
        } else {
            panel->resize(panel->sizeHint());
        }
        g_panel = panel;
        // load runs after g_panel is set, and at most once per panel because of m_loaded.
        panel->load();
    }
    frmWeather* panel = g_panel;
    // Both a newly made panel and an existing one are shown through showChildWindow.
    showChildWindow(panel);
    return panel;
}

frmWeather* weatherPanel() { return g_panel; }
