#include "prediction/prediction.h"

namespace prediction {

void runPrediction(shell::Vellor& v) { (void)v; }

}  // namespace prediction
