#include "app/Unit1.h"

namespace tarnel {

void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}

} // namespace tarnel
