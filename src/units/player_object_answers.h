// Serves the players' object-query slot from buildings, units and transports.
#pragma once

void RegisterPlayerObjectAnswers();
