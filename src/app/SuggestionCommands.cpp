#include "app/Unit1.h"

namespace tarnel {

void TForm1::Button1Click() {}

} // namespace tarnel
