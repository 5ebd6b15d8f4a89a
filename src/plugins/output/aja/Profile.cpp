// The timing profile (option profile): read-back and board-transfer times,
// summed up at unbind and written as CSV.
#include "KonaVideoDevice.h"

#include <ZolUtil/Process.h>

#include <fstream>
#include <iostream>
#include <limits>

namespace AjaOutput {

namespace {

// The first five samples are the start-up and not counted.
void report(const char* name, const std::vector<double>& durations)
{
    // An empty series, as when profiling is off, prints nothing.
    if (durations.empty()) return;
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    double sum = 0.0;
    size_t summed = 0;
    // With seven samples only j = 5 and 6 enter the figures, while the printed count is still 7.
    for (size_t j = 5; j < durations.size(); ++j)
    {
        low = std::min(low, durations[j]);
        high = std::max(high, durations[j]);
        sum += durations[j];
        ++summed;
    }
    // Five samples or fewer leave nothing summed; the test avoids a division by zero and the mean
    // prints as 0.
    const double mean = summed > 0 ? sum / double(summed) : 0.0;
    std::cout << "INFO: " << name << ": " << mean << ", min=" << low << ", max=" << high
              << ", count=" << durations.size() << std::endl;
}

} // namespace

void KonaVideoDevice::startGPUTransfer() const
{
    if (m_profile) m_GPUStart.push_back(m_profileTimer.elapsed());
}

void KonaVideoDevice::endGPUTransfer() const
{
    // The duration runs from the latest start, and the second test covers an end that no start
    // came before.
    if (m_profile && !m_GPUStart.empty()) m_GPUDuration.push_back(m_profileTimer.elapsed() - m_GPUStart.back());
}

void KonaVideoDevice::startAJATransfer() const
{
    if (m_profile) m_NTV2Begin.push_back(m_profileTimer.elapsed());
}

void KonaVideoDevice::endAJATransfer() const
{
    if (m_profile) m_NTV2Duration.push_back(m_profileTimer.elapsed() - m_NTV2Begin.back());
}

void KonaVideoDevice::writeProfile() const
{
    report("GPU", m_GPUDuration);
    report("KONA", m_NTV2Duration);
    // One empty series is enough to leave no file. A later call in the same process overwrites the
    // earlier file, as the name differs only by process ID.
    if (m_GPUDuration.empty() || m_NTV2Duration.empty()) return;
    std::ofstream file("zol_aja_profile_" + std::to_string(ZolUtil::processID()) + ".csv", std::ios::trunc);
    if (!file) return;
    file << "GPUStart,GPUDuration,NTV2Begin,NTV2Duration\n";
    // The shorter series sets the length: 120 read-backs and 118 transfers give 118 rows, paired
    // by position.
    const size_t rows = std::min(m_GPUDuration.size(), m_NTV2Duration.size());
    for (size_t j = 0; j < rows; ++j)
        file << m_GPUStart[j] << "," << m_GPUDuration[j] << "," << m_NTV2Begin[j] << "," << m_NTV2Duration[j] << "\n";
}

} // namespace AjaOutput
