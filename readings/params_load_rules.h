// Window-free conversions from the parameter image to the parameters page's
// controls: list positions, percentages, the service state.
#pragma once
