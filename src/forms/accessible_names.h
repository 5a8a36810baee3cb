// What assistive tools are told of each window's controls: the names and
// descriptions a screen reader speaks, the labels that name a field, and the
// parts left out. Each window's creation calls its function last, so that
// every account of a window stands in one place here.
#pragma once

#include <string>

namespace trimwell {

class TMain;
class TDF;
class TAbout;
class TSplash;

void DescribeMainWindowControls(TMain& form);
void DescribeAddDirectoryControls(TDF& form);
void DescribeAboutControls(TAbout& form);
void DescribeSplashControls(TSplash& form);

// A new status of a run ("2/5", "Ready"): the progress bar's name tells the
// file count in words.
void DescribeRunStatus(TMain& form, const std::string& status);

}  // namespace trimwell
