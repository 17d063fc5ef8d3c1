{"autoplay":true,"rotorsiege-input":1,"scene":"Shop","seed":1,"settings":{}}
{"dt":0.01666666753590107,"e":[],"f":60}
