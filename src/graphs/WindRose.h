#pragma once
// The wind rose's sums: the wind speed of every reading added to the 12-degree sector of its
// direction, and the geometry of the drawing. No drawing here; frmRosePlot paints from this.
#include <QtGlobal>
#include <array>

class WindRose {
public:
    static constexpr int sectorCount = 30;
    static constexpr int sectorWidth = 12;

    // Rose angle of a compass direction: 0 points right (east), counter-clockwise, so compass
    // north is 90. Any direction is brought into 0..359, not only those one turn off.
    static int roseAngle(qint64 compass);

    // Adds speed to the sector of the compass direction and points the needle there; direction
    // holds the rose angle afterwards. A speed that is not a finite number, or one that would
    // take a sum beyond what a double keeps exactly, is not taken: false, nothing changes.
    bool setValue(float speed, qint16& direction);
    // Every sum 0; the needle keeps its angle.
    void clearValues();
    // The sum of the sector of a rose angle (not converted); throws std::out_of_range for an
    // angle whose sector lies outside 0..29.
    float getValue(qint16 angle) const;

    qint64 sectorSum(int sector) const { return m_sums.at(sector); }
    int lastAngle() const { return m_lastAngle; }
    // The largest sum, never below 0.
    double maxSum() const;
    // Length of the radial lines of a sector for ring radius R: R * sum / max, 0 while max is 0.
    double lineLength(int sector, double R) const;
    // Degrees 76..104 and 256..284 (within 14 degrees of head or tail wind) are drawn green.
    static bool isHeadOrTailDegree(int degree);

private:
    std::array<qint64, sectorCount> m_sums{};
    int m_lastAngle = 0;
};
