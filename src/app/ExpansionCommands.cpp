#include "app/Unit1.h"

namespace tarnel {

void TForm1::Button5Click() {}
void TForm1::Button6Click() {}
void TForm1::KillDuplicates(TextList&) {}
void TForm1::grdColWidth(StringGridModel&, quint16) {}

} // namespace tarnel
