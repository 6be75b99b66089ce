// The handheld print-file manager, run over the main window.
#include "app/imports/PdaPrintDlg.h"
#include "app/window/MsgDlg.h"
#include "app/window/TavrinDlg.h"

void CTavrinDlg::OnPdaPrintFiles() {
  CPdaPrintDlg dialog(this);
  // Fetching and deleting on the handheld show their progress in the notice window.
  if (noticeWindow != nullptr) {
    dialog.notice = [this](const QString& text) {
      if (text.isEmpty()) {
        noticeWindow->HideMessage();
      } else {
        noticeWindow->ShowText(text);
        noticeWindow->CentreOverOwner();
      }
    };
  }
  dialog.exec();
}
