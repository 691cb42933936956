// Window-free conversions from the parameters page's controls to the values
// the controller stores.
#pragma once
