// Tavrin, the resting 12-lead ECG workstation. No arguments; one instance per user.
#include "app/window/TavrinApp.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  CTavrinApp app;
  return app.InitInstance();
}
