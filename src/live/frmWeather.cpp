#include "live/frmWeather.h"

#include "live/Globals.h"
#include "shared/ChildWindow.h"
#include "shared/PlacementKeys.h"
#include "shared/WeatherFields.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kScreenSettings = screenSettingsKey(QStringLiteral("frmWeather"));
// The box's frame and its text margins on both sides.
constexpr int kBoxChrome = 2 * (2 + 2) + 2;

// The caption changes with nearly every reading, and the frame lays out the whole status text
// each time to fit it into its title bar. Latin text needs no shaping for that (it drops
// kerning only), so the frame's title font skips it; the panel itself keeps its font.
void titleWithoutShaping(QMdiSubWindow* frame, QWidget* panel)
{
    QFont pinned = panel->font();
    pinned.setResolveMask(QFont::AllPropertiesResolved);
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setStyleStrategy(QFont::PreferNoShaping);
    frame->setFont(title);
    panel->setFont(pinned);
}

} // namespace

frmWeather::frmWeather(CirrodynState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_load(this, kScreenSettings)
{
    setObjectName("frmWeather");
    setWindowTitle("Weather Information");
    const QFont font("Tahoma", 24);
    // Number texts look the same without text shaping, and a box lays out its text anew on
    // every reading that changes it.
    QFont boxFont = font;
    boxFont.setStyleStrategy(QFont::PreferNoShaping);
    // The labels and boxes keep their places and sizes whatever the panel's size: they lie on a
    // sheet of their own size, and a smaller panel shows what fits of it, with scroll bars.
    m_sheet = new QWidget;
    m_sheet->setObjectName("sheet");
    auto* grid = new QGridLayout(m_sheet);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    int i = 0;
    // Three to a row, in the panel's reading order.
    for (const WeatherField* info : panelFields()) {
        auto* label = new QLabel(QString::fromLatin1(info->label), m_sheet);
        label->setObjectName("lbl" + QString::fromLatin1(info->name));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(m_sheet);
        box->setObjectName(info->boxName());
        box->setFont(boxFont);
        box->setToolTip(QString::fromLatin1(info->toolTip));
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QLatin1String(kWidestValueText))
                           + kBoxChrome);
        label->setBuddy(box);
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        m_boxes[box->objectName()] = box;
        ++i;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made at the sheet's size: scroll bars come and go only after the next event, and a panel
    // opened at its own size shows none.
    scroll->resize(m_sheet->sizeHint());
    scroll->setWidget(m_sheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QSize frmWeather::sizeHint() const
{
    // Opened, the panel shows its whole sheet.
    return m_sheet->sizeHint();
}

frmWeather::~frmWeather()
{
    if (m_load.isLoaded() && m_state.views.weather == this)
        m_state.views.setWeatherPanel(nullptr);
}

void frmWeather::setCaption(const QString& caption)
{
    // An empty title would be set again every time.
    if (windowTitle() == caption)
        return;
    setWindowTitle(caption);
    // The frame follows the panel's title, but not to an empty one: it would go on showing the
    // last reading's values once every log column is switched off.
    if (QWidget* outer = windowFrame(this); outer != this && outer->windowTitle() != caption)
        outer->setWindowTitle(caption);
}

void frmWeather::setBoxText(const QString& box, const QString& text)
{
    // Most values stay the same from one reading to the next; a box re-lays out its text on
    // every setText.
    QLineEdit* edit = this->box(box);
    if (edit && edit->text() != text) {
        edit->setText(text);
        // A value shows from its start: its tail alone would read as another number.
        edit->setCursorPosition(0);
    }
}

QLineEdit* frmWeather::box(const QString& name) const
{
    const auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second;
}

void frmWeather::load()
{
    if (m_load.load())
        m_state.views.setWeatherPanel(this);
}

void frmWeather::unload()
{
    if (m_load.unload() && m_state.views.weather == this)
        m_state.views.setWeatherPanel(nullptr);
}

void frmWeather::closeEvent(QCloseEvent* event)
{
    unload();
    QWidget::closeEvent(event);
}

QWidget* openWeatherPanel(CirrodynState& state, QMdiArea* area)
{
    if (!weatherPanel(state)) {
        auto* panel = new frmWeather(state);
        QWidget* frame = addChildWindow(area, panel);
        if (frame != panel)
            titleWithoutShaping(qobject_cast<QMdiSubWindow*>(frame), panel);
        frame->resize(frame->sizeHint());
        panel->load();
    }
    frmWeather* panel = weatherPanel(state);
    showChildWindow(panel);
    return panel;
}

frmWeather* weatherPanel(const CirrodynState& state)
{
    return state.views.bWeatherOpen ? dynamic_cast<frmWeather*>(state.views.weather) : nullptr;
}
