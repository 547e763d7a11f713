#pragma once
// Weather windows that write down what reaches them, in one shared list of events, for tests of
// the replay, the clear command and the run markers; they live in a state of their own, and
// opening one sets its view and open flag there.
#include "graphs/WeatherWindows.h"
#include "live/Globals.h"
#include "shared/TextRules.h"

#include <QStringList>
#include <memory>

namespace testenv {

class FakeViews {
public:
    class Trend : public TrendView {
    public:
        Trend(QString name, QStringList& events) : m_name(std::move(name)), m_events(events) {}
        void setCaption(const QString& caption) override
        {
            m_events << m_name + ":caption " + caption;
        }
        void chart(const QString& plot, double x, double y) override
        {
            m_events << QString("%1:%2 %3 %4")
                            .arg(m_name, plot, numberText(float(x)), numberText(float(y)));
        }
        void clearGraph() override { m_events << m_name + ":clear"; }
        void addAnnotation(const QString& plot, const QString& caption, double x, double y) override
        {
            m_events << QString("%1:marker %2 [%3] %4 %5")
                            .arg(m_name, plot, caption, numberText(float(x)), numberText(float(y)));
        }
        void removeAnnotations() override { m_events << m_name + ":removeMarkers"; }

    private:
        QString m_name;
        QStringList& m_events;
    };
    class Rose : public RosePlotView {
    public:
        explicit Rose(QStringList& events) : m_events(events) {}
        void setCaption(const QString& caption) override { m_events << "rose:caption " + caption; }
        void setValue(float& speed, qint16& direction) override
        {
            m_events << QString("rose:%1 %2").arg(numberText(speed)).arg(direction);
        }
        void clearValues() override { m_events << "rose:clear"; }

    private:
        QStringList& m_events;
    };

    // Opens the named windows ("WS", "VP", "AADA", "ABP", "RH", "GR", "CF", "ADR", "rose").
    void open(const QStringList& names)
    {
        const std::pair<const char*, ::Trend> windows[] = {
            {"WS", ::Trend::WindSpeed}, {"VP", ::Trend::VP},   {"AADA", ::Trend::AADA},
            {"ABP", ::Trend::ABP},      {"RH", ::Trend::RH},   {"GR", ::Trend::GR},
            {"CF", ::Trend::CF},        {"ADR", ::Trend::ADR},
        };
        for (const auto& [name, trend] : windows) {
            if (!names.contains(name))
                continue;
            m_trends.push_back(std::make_unique<Trend>(name, events));
            state.views.setTrend(trend, m_trends.back().get());
        }
        if (names.contains("rose"))
            state.views.setRosePlot(&m_rose);
    }
    void openAll() { open({"WS", "VP", "AADA", "ABP", "RH", "GR", "CF", "ADR", "rose"}); }

    CirrodynState state;
    QStringList events;

private:
    std::vector<std::unique_ptr<Trend>> m_trends;
    Rose m_rose{events};
};

} // namespace testenv
