#pragma once

class QApplication;
class Tz;

// Application-wide set-up that the main window relies on: the hint timing of every control, the
// window's key preview (the E key shows the counters whichever control has the focus), and every
// window kept within its screen as it opens.
void setUpApplication(QApplication &app, Tz &window);
