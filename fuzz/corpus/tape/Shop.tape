{"rotorsiege-input":1,"scene":"Shop","seed":1}
{"dt":0.01666666753590107,"e":[],"f":60}
