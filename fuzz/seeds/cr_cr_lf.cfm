x
y
 
